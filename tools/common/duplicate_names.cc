#include "common/duplicate_names.h"

#include <cstdio>
#include <cstring>

#include "run/item_record.h"

namespace orvcat {
namespace {

// The kinds that a reader picks by name: the M items of a group, shown side by side; the N
// and T lists, sorted by name for the lookup; the C items, the only ones of their list that
// lead to a place.
bool IsPickedByName(char kind) {
  return kind == 'M' || kind == 'N' || kind == 'T' || kind == 'C';
}

}  // namespace

bool IsDuplicateName(char kind_a, const char* name_a, char kind_b, const char* name_b) {
  if (kind_a != kind_b || !IsPickedByName(kind_a)) return false;
  // A name that is empty is a fault of its own; repeating it adds nothing a reader could seek.
  if (name_a[0] == '\0') return false;
  return std::strncmp(name_a, name_b, kNameStorage) == 0;
}

int FormatDuplicateName(char* out, size_t size, const char* subject, char kind,
                        int64_t first_line) {
  return std::snprintf(out, size,
                       "%s has the same name as the %c item of line %lld%s; a reader cannot "
                       "tell them apart",
                       subject, kind, static_cast<long long>(first_line),
                       kind == 'M' ? " in the same group" : "");
}

}  // namespace orvcat
