// Takes the stored name out of a marker line's read.
#pragma once

#include "run/item_record.h"

namespace orvcat {

// Copies the name of a marker line into name: the characters from index 3 of the delivered
// read text[0..length) up to a '|', a NUL, the read's end or kNameMax characters, with 'a'
// to 'z' upper-cased. name receives a NUL-terminated string of at most kNameMax characters.
void ReadMarkerName(const char* text, int length, char name[kNameStorage]);

}  // namespace orvcat
