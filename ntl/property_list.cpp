#include "ntl/property_list.h"

// Stub: the implementation follows.

namespace nodra::ntl {

TPropertyList::TPropertyList()
    : Sources(&own_.sources), Classes(&own_.classes), Libraries(&own_.libraries), ClassNames(&own_.classNames) {}

TPropertyList::~TPropertyList() {
  for (TProperty* p : items_) delete p;
}

void TPropertyList::DestroyAll(TPropertyList* list) { delete list; }
void TPropertyList::DestroyShallow(TPropertyList* list) { delete list; }
void TPropertyList::Destroy(TPropertyList* list) { delete list; }
TProperty* TPropertyList::At(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}
int32_t TPropertyList::IndexOf(const TProperty*) const { return -1; }
int32_t TPropertyList::Add(std::unique_ptr<TProperty> entry) { return Add(entry.release()); }
int32_t TPropertyList::Add(TProperty* entry) {
  items_.push_back(entry);
  return Count() - 1;
}
void TPropertyList::Insert(int32_t, std::unique_ptr<TProperty>) {}
void TPropertyList::Delete(int32_t) {}
std::unique_ptr<TProperty> TPropertyList::Extract(int32_t) { return nullptr; }
void TPropertyList::Clear() {}
void TPropertyList::ClearShallow() {}
void TPropertyList::DetachEntries() {}
TPropertyList* TPropertyList::Root() { return this; }
const TPropertyList* TPropertyList::Root() const { return this; }
void TPropertyList::ShareCompilation(TPropertyList&) {}
TPathResult TPropertyList::FindPath(std::string_view, int32_t) { return {}; }
TProperty* TPropertyList::Find(std::string_view) { return nullptr; }
TProperty* TPropertyList::FindResolved(std::string_view) { return nullptr; }
TProperty* TPropertyList::ResolveProperty(int32_t) { return nullptr; }
TEntryRef TPropertyList::ResolveRef(int32_t) { return {}; }
TProperty* TPropertyList::FindOwnerEntry(const void*) { return nullptr; }
int32_t TPropertyList::IndexOfName(std::string_view) const { return -1; }
std::string TPropertyList::NameOf(const void*) { return ""; }
std::string TPropertyList::FullInstanceName() const { return ""; }
std::string TPropertyList::UniqueName(const TPropertyList&, std::string_view) { return ""; }
TProperty* TPropertyList::AddNode(std::string) { return nullptr; }
TProperty* TPropertyList::AddFixedNode(std::string, Extended) { return nullptr; }
int32_t TPropertyList::AddFloat(std::string, Extended) { return -1; }
int32_t TPropertyList::AddInt(std::string, int64_t) { return -1; }
int32_t TPropertyList::AddString(std::string, std::string) { return -1; }
Extended TPropertyList::GetFloat(std::string_view) { return 0; }
Extended TPropertyList::GetFloatAt(int32_t) { return 0; }
int64_t TPropertyList::GetIntAt(int32_t) { return 0; }
std::string TPropertyList::GetString(std::string_view) { return ""; }
std::string TPropertyList::GetStringAt(int32_t) { return ""; }
std::string TPropertyList::GetValueText(std::string_view) { return ""; }
void TPropertyList::SetFloat(std::string_view, Extended) {}
void TPropertyList::SetFloatAt(int32_t, Extended) {}
void TPropertyList::SetInt(std::string_view, int64_t) {}
void TPropertyList::SetIntAt(int32_t, int64_t) {}
void TPropertyList::SetString(std::string_view, std::string_view) {}
void TPropertyList::SetStringAt(int32_t, std::string_view) {}
void TPropertyList::LinkNode(int32_t, TProperty*) {}
void TPropertyList::UnlinkNode(TProperty*) {}
void TPropertyList::SetError(int32_t, std::string_view, int32_t, int32_t) {}
void TPropertyList::ErrorAtToken(int32_t) {}
void TPropertyList::EntryRenamed(TProperty*, const std::string&) {}

}  // namespace nodra::ntl
