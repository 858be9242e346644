// A topic's name as its marker line writes it, in the author's own case.
#pragma once

#include <string>

#include "run/item_record.h"
#include "scan/file_text.h"
#include "view/record_place.h"

namespace orvcat::view {

// The name of record as the marker line that ends at its offset writes it: the characters
// from the kind's bar up to the closing bar or the read's end, not cut to kNameMax, with
// their case kept and a line feed that ends them dropped. For a record whose place is not kStands,
// or when the text cannot be read there, the stored name. The bytes are the text's own, not yet
// decoded.
std::string WrittenName(FileText& text, const ItemRecord& record, RecordPlace place);

}  // namespace orvcat::view
