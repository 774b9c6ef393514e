// CCommandBars: the collection of the application's command bars, and the one command-bar
// class a client can create (plain or aggregated). It stands for one Java object implementing
// vuradizode/ICommandBars. The bars and controls it returns take this collection's
// application and this collection's parent, not the collection itself.
#pragma once

#include "java_backed_object.h"

// {000C0302-0000-0000-C000-000000000046}: answered with the _CommandBars interface.
extern "C" const IID IID_CommandBarsCompat;

class CCommandBars
    : public CJavaBackedObject<CCommandBars, _CommandBars, &IID__CommandBars, &CLSID_CommandBars> {
 public:
  DECLARE_REGISTRY_RESOURCEID(101)

  BEGIN_COM_MAP(CCommandBars)
    COM_INTERFACE_ENTRY_IID(IID_IJavaObject, IJavaObject)
    COM_INTERFACE_ENTRY(_IVaNuDispObj)
    COM_INTERFACE_ENTRY(_CommandBars)
    COM_INTERFACE_ENTRY_IID(IID_CommandBarsCompat, _CommandBars)
    COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHOD(get_ActionControl)(CommandBarControl** ppcbc) noexcept override;
  STDMETHOD(Add)(VARIANT Name, VARIANT Position, VARIANT MenuBar, VARIANT Temporary,
                 CommandBar** ppcb) noexcept override;
  STDMETHOD(FindControl)(VARIANT Type, VARIANT Id, VARIANT Tag, VARIANT Visible,
                         CommandBarControl** ppcbc) noexcept override;
  STDMETHOD(get_Item)(VARIANT Index, CommandBar** ppcb) noexcept override;
  STDMETHOD(get__NewEnum)(IUnknown** ppienum) noexcept override;
  STDMETHOD(get_Parent)(IDispatch** ppidisp) noexcept override;
  STDMETHOD(get_AdaptiveMenus)(VARIANT_BOOL* pvarfAdaptiveMenus) noexcept override;
  STDMETHOD(put_AdaptiveMenus)(VARIANT_BOOL AdaptiveMenus) noexcept override;
};
