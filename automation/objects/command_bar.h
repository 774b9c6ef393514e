// CCommandBar: one command bar (a toolbar, menu bar or pop-up) of the suite's application,
// standing for one Java object implementing vuradizode/ICommandBar. Only CommandBars.Add and
// CommandBars.Item create it. The controls collection and the controls it hands out take the
// bar itself as their parent.
#pragma once

#include "java_backed_object.h"

class CCommandBar : public CJavaBackedObject<CCommandBar, CommandBar, &IID_CommandBar> {
 public:
  BEGIN_COM_MAP(CCommandBar)
    COM_INTERFACE_ENTRY_IID(IID_IJavaObject, IJavaObject)
    COM_INTERFACE_ENTRY(CommandBar)
    COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHOD(get_Controls)(CommandBarControls** ppcbcs) noexcept override;
  STDMETHOD(FindControl)(VARIANT Type, VARIANT Id, VARIANT Tag, VARIANT Visible, VARIANT Recursive,
                         CommandBarControl** ppcbc) noexcept override;
  STDMETHOD(get_Parent)(IDispatch** ppidisp) noexcept override;
  STDMETHOD(get_Visible)(VARIANT_BOOL* pvarfVisible) noexcept override;
  STDMETHOD(put_Visible)(VARIANT_BOOL Visible) noexcept override;
};
