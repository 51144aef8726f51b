#include "win32/accessible_name.h"

#include <commctrl.h>
#include <oleacc.h>

#include "platform/win32/dll.h"

namespace ui::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 0x564E;

// oleacc and oleaut32, with COM under them, loaded when a screen reader first asks, not at start.
using StandardFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using ResultFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using AllocFn = BSTR(WINAPI*)(const OLECHAR*, UINT);

AllocFn alloc_string() {
  static const auto alloc =
      platform::os::library_function<AllocFn>(L"oleaut32.dll", "SysAllocStringLen");
  return alloc;
}

// The control's standard accessible object, answering for its name alone.
class NamedAccessible final : public IAccessible {
 public:
  NamedAccessible(IAccessible* standard, const std::wstring& name)
      : standard_(standard), name_(name) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) ||
        riid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      standard_->Release();
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return standard_->get_accName(child, name);
    // The object is made only where the allocator was found.
    *name = alloc_string()(name_.data(), static_cast<UINT>(name_.size()));
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // Everything else as the standard object says.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    return standard_->GetTypeInfoCount(n);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
    return standard_->GetTypeInfo(i, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID lcid,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(riid, names, n, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                                   UINT* arg) override {
    return standard_->Invoke(id, riid, lcid, flags, params, result, error, arg);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return standard_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return standard_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return standard_->get_accKeyboardShortcut(child, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h,
                                        VARIANT child) override {
    return standard_->accLocation(x, y, w, h, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() = default;
  IAccessible* standard_;
  std::wstring name_;
  ULONG refs_ = 1;
};

LRESULT CALLBACK named_proc(HWND control, UINT message, WPARAM wp, LPARAM lp, UINT_PTR,
                            DWORD_PTR data) {
  if (message == WM_GETOBJECT && static_cast<LONG>(lp) == static_cast<LONG>(OBJID_CLIENT)) {
    static const auto standard_object =
        platform::os::library_function<StandardFn>(L"oleacc.dll", "CreateStdAccessibleObject");
    static const auto result_from =
        platform::os::library_function<ResultFn>(L"oleacc.dll", "LresultFromObject");
    IAccessible* standard = nullptr;
    // By __uuidof: asked with MinGW-w64's IID_IAccessible, Wine's oleacc answered E_NOINTERFACE.
    if (standard_object != nullptr && result_from != nullptr && alloc_string() != nullptr &&
        SUCCEEDED(standard_object(control, static_cast<LONG>(OBJID_CLIENT), __uuidof(IAccessible),
                                  reinterpret_cast<void**>(&standard)))) {
      auto* named = new NamedAccessible(standard, *reinterpret_cast<std::wstring*>(data));
      const LRESULT result = result_from(__uuidof(IAccessible), wp, named);
      named->Release();
      return result;
    }
  }
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(control, named_proc, kSubclassId);
    delete reinterpret_cast<std::wstring*>(data);
  }
  return ::DefSubclassProc(control, message, wp, lp);
}

}  // namespace

void give_accessible_name(HWND control, const std::wstring& name) {
  ::SetWindowSubclass(control, named_proc, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(new std::wstring(name)));
}

}  // namespace ui::win32
