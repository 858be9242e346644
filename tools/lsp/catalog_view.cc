#include "lsp/catalog_view.h"

#include "run/catalog_encoder.h"
#include "run/catalog_run.h"
#include "scan/memory_text.h"

namespace orvcat::lsp {
namespace {

// The run's files in memory: the buffer as the text, and a catalog that is thrown away.
class BufferFiles : public CatalogFiles {
 public:
  explicit BufferFiles(std::string_view bytes) : text_(bytes.data(), bytes.size()) {}
  int64_t Size() override { return text_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    return text_.ReadAt(buffer, capacity, offset);
  }
  bool Exists(const char*) override { return false; }
  bool CreateCatalog(const char*, bool) override { return true; }
  bool OpenText(const char*) override { return true; }
  void CloseText() override {}
  bool TextChanged() override { return false; }
  bool AppendCatalog(const unsigned char*, size_t) override { return true; }
  bool FinishCatalog() override { return true; }
  void DiscardCatalog() override {}

 private:
  MemoryText text_;
};

class NoQuestion : public OverwriteGuard {
 public:
  Overwrite ConfirmOverwrite(const char*) override { return Overwrite::kNothingThere; }
};

// The view needs the lists only; the catalog's bytes would be thrown away.
class NoBytes : public CatalogEncoder {
 public:
  EncodedCatalog Encode(ItemLists&) override { return {nullptr, 0, true}; }
};

template <typename List>
std::vector<ItemRecord> InOrder(const List& list) {
  return {list.records, list.records + list.count};
}

// A list's records in the name order the catalog writer gives them.
std::vector<ItemRecord> ByName(ItemLists& lists, const ItemRecord* records, int count) {
  const auto n = static_cast<int16_t>(count);
  BuildSortIndex(lists, records, n);
  std::vector<ItemRecord> sorted;
  for (int16_t i = 0; i < n; ++i) sorted.push_back(*lists.SortIndex[i]);
  return sorted;
}

// Whether the group of the last T item is still open when the run stops: a stop at a T item
// comes after that item has closed the group before it, and the menu limit stops within the
// close itself.
bool LeavesGroupOpen(RunStop stop) {
  return stop != RunStop::kCompleted && stop != RunStop::kMenuLimit &&
         stop != RunStop::kTopLimitAtT;
}

}  // namespace

CatalogView ViewCatalog(std::string_view bytes, RunStorage& storage) {
  BufferFiles files(bytes);
  NoQuestion guard;
  NoBytes encoder;
  const RunOutcome outcome = RunCatalog("TEXT", "TEXT", files, guard, encoder, storage);
  ItemLists& lists = storage.lists;
  if (LeavesGroupOpen(outcome.stop)) CloseGroup(lists);
  CatalogView view;
  view.stop = outcome.stop;
  view.menu = InOrder(lists.MenuList);
  view.n = ByName(lists, lists.NList.records, lists.NList.count);
  view.csa = InOrder(lists.CsaList);
  view.t = ByName(lists, lists.TList.records, lists.TList.count);
  return view;
}

}  // namespace orvcat::lsp
