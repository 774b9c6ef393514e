// CCommandBarControl: one control of a command bar (a button, a pop-up, an edit or combo box),
// standing for one Java object implementing vuradizode/ICommandBarControl. CommandBars
// (ActionControl, FindControl), CommandBar.FindControl and CommandBarControls (Add, Item)
// create it. No member of it returns an object.
#pragma once

#include "java_backed_object.h"

class CCommandBarControl
    : public CJavaBackedObject<CCommandBarControl, CommandBarControl, &IID_CommandBarControl> {
 public:
  BEGIN_COM_MAP(CCommandBarControl)
    COM_INTERFACE_ENTRY_IID(IID_IJavaObject, IJavaObject)
    COM_INTERFACE_ENTRY(CommandBarControl)
    COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHOD(get_Caption)(BSTR* pbstrCaption) noexcept override;
  STDMETHOD(put_Caption)(BSTR Caption) noexcept override;
  STDMETHOD(get_Enabled)(VARIANT_BOOL* pvarfEnabled) noexcept override;
  STDMETHOD(put_Enabled)(VARIANT_BOOL Enabled) noexcept override;
  STDMETHOD(Execute)() noexcept override;
  STDMETHOD(get_Index)(int* pi) noexcept override;
  STDMETHOD(get_Parent)(CommandBar** ppcb) noexcept override;
  // Late-bound Parent gives the stored parent as it is (for a control from CommandBars, the
  // object the host made CommandBars' parent); every other call goes through the type
  // information.
  STDMETHOD(Invoke)(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags,
                    DISPPARAMS* pdispparams, VARIANT* pvarResult, EXCEPINFO* pexcepinfo,
                    UINT* puArgErr) noexcept override;
  STDMETHOD(get_Visible)(VARIANT_BOOL* pvarfVisible) noexcept override;
  STDMETHOD(put_Visible)(VARIANT_BOOL Visible) noexcept override;
};
