// CCommandBarControls: the controls of one command bar, standing for one Java object
// implementing vuradizode/ICommandBarControls. Only CommandBar.Controls creates it, with that
// bar as its parent; the controls it hands out take the same bar (not the collection) as
// their parent.
#pragma once

#include "java_backed_object.h"

class CCommandBarControls
    : public CJavaBackedObject<CCommandBarControls, CommandBarControls, &IID_CommandBarControls> {
 public:
  BEGIN_COM_MAP(CCommandBarControls)
    COM_INTERFACE_ENTRY_IID(IID_IJavaObject, IJavaObject)
    COM_INTERFACE_ENTRY(CommandBarControls)
    COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHOD(Add)(VARIANT Type, VARIANT Id, VARIANT Parameter, VARIANT Before, VARIANT Temporary,
                 CommandBarControl** ppcbc) noexcept override;
  STDMETHOD(get_Count)(int* pcToolbarControls) noexcept override;
  STDMETHOD(get_Item)(VARIANT Index, CommandBarControl** ppcbc) noexcept override;
  STDMETHOD(get__NewEnum)(IUnknown** ppienum) noexcept override;
  STDMETHOD(get_Parent)(CommandBar** ppcb) noexcept override;
};
