/*
 * Runs a modeless dialog from a resource template and routes its messages to the C++ object.
 * Create passes the object's address as the creation parameter, and on WM_INITDIALOG DialogProc
 * stores it in the window's DWLP_USER slot, sets m_hWnd, centres a window that has no parent and
 * pushes the members into the controls. DestroyWindow clears both links before destroying the
 * window, so messages sent during destruction reach no object.
 */
#include "framework/dialog_win.h"

#include <vector>

namespace {

// Centres in the work area, the screen less the taskbar: a 400-pixel-wide window in a 0–1920 area
// goes to x = 760.
void CenterOnScreen(HWND window) {
  RECT area = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT own = {};
  GetWindowRect(window, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CDialog::~CDialog() { DestroyWindow(); }

BOOL CDialog::Create(HINSTANCE instance) {
  // A second Create on a live dialog is refused.
  if (m_hWnd != nullptr) return FALSE;
  HWND window = CreateDialogParamA(instance, MAKEINTRESOURCEA(m_templateId), m_parent,
                                   DialogProc, reinterpret_cast<LPARAM>(this));
  return window != nullptr;
}

BOOL CDialog::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  HWND window = m_hWnd;
  m_hWnd = nullptr;
  SetWindowLongPtrA(window, DWLP_USER, 0);
  return ::DestroyWindow(window);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  if (m_hWnd == nullptr) return FALSE;
  DoDataExchange(saveAndValidate);
  return TRUE;
}

void CDialog::OnPaint() {
  PAINTSTRUCT paint;
  // BeginPaint and EndPaint validate the update region; without them Windows would keep sending
  // WM_PAINT.
  BeginPaint(m_hWnd, &paint);
  EndPaint(m_hWnd, &paint);
}

void CDialog::DDX_Text(BOOL saveAndValidate, int id, CString& text) {
  HWND control = GetDlgItem(m_hWnd, id);
  if (control == nullptr) return;
  const int length = GetWindowTextLengthA(control);
  // The length plus one leaves room for the terminating zero; a missing control leaves `text`
  // unchanged.
  std::vector<char> current(static_cast<std::size_t>(length) + 1, '\0');
  GetWindowTextA(control, current.data(), length + 1);
  if (saveAndValidate) {
    text = current.data();
  } else if (text != current.data()) {
    SetWindowTextA(control, text);
  }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CDialog*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    self->m_hWnd = window;
    if (self->m_parent == nullptr) CenterOnScreen(window);
    self->UpdateData(FALSE);
    return TRUE;
  }
  auto* self = reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG or after DestroyWindow find no object and get the
  // default handling.
  if (self == nullptr) return FALSE;
  if (message == WM_PAINT) {
    self->OnPaint();
    return TRUE;
  }
  return FALSE;
}
