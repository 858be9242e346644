// When two items' names cannot be told apart, and the message that says so.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvcat {

// True when a reader of the catalog cannot tell two items apart by their names: both are M
// items of one group, or N, T or C items, of the same kind, with the same stored name, and
// that name is not empty. The caller passes M items of one group only. S and A items never
// are: their records carry no offset, so no name of theirs leads to a place of its own.
bool IsDuplicateName(char kind_a, const char* name_a, char kind_b, const char* name_b);

// Room for a duplicate-name message with a subject of up to 80 characters.
inline constexpr size_t kDuplicateMessageStorage = 160;

// Writes the one message of a duplicate into out: "SUBJECT has the same name as the K item
// of line N; a reader cannot tell them apart", with " in the same group" after N for an M
// item. subject names the later item as the tool names items; kind and first_line are those
// of the earlier one. Returns the length of the whole message, as snprintf does.
int FormatDuplicateName(char* out, size_t size, const char* subject, char kind, int64_t first_line);

}  // namespace orvcat
