/*
 * Checks the JSON params of a message field by field and fills a typed struct from them. One
 * Decode overload per struct does the work, helped by the Read functions, which report a misfit by
 * returning false; Decode turns that into a message, or null when all fits. Checks stop at the
 * first misfit, and fields written before it keep their new values, so a struct counts only after
 * a null result. The messages are literals or a constant array and stay valid without an owner.
 */
#include "lsp/protocol.h"

#include <string>

namespace orvcat::lsp {
namespace {

// "utf-8" when the client offers it among general.positionEncodings, else "utf-16", which
// every client speaks.
PositionEncoding NegotiateUnits(const Json& params) {
  // Each step passes a null on, so a client that leaves out any level of the path ends at UTF-16.
  const Json* capabilities = Member(params, "capabilities");
  const Json* general = capabilities == nullptr ? nullptr : Member(*capabilities, "general");
  const Json* offered = general == nullptr ? nullptr : Member(*general, "positionEncodings");
  if (offered != nullptr && offered->is_array()) {
    // The client's order of preference is not followed: ["utf-16", "utf-8"] still gives UTF-8.
    // Entries that are no strings are skipped.
    for (const Json& name : *offered) {
      if (name.is_string() && name.get_ref<const std::string&>() == "utf-8") {
        return PositionEncoding::kUtf8;
      }
    }
  }
  return PositionEncoding::kUtf16;
}

// Fails on a version that is missing or no JSON integer, such as null or 3.0, and leaves *version
// as it was.
bool ReadVersion(const Json& params, int64_t* version) {
  const Json* document = Member(params, "textDocument");
  const Json* value = document == nullptr ? nullptr : Member(*document, "version");
  if (value == nullptr || !value->is_number_integer()) return false;
  *version = value->get<int64_t>();
  return true;
}

bool ReadUri(const Json& params, std::string_view* uri) {
  const std::string* read = DocumentUri(params);
  if (read == nullptr) return false;
  *uri = *read;
  return true;
}

// Appends the changes in the order of the array, which must be kept: in LSP each change applies to
// the text the one before it left. A misfit may leave earlier changes in the vector, so the caller
// must drop them on false.
bool ReadChanges(const Json& params, std::vector<TextChange>* changes) {
  const Json* list = Member(params, "contentChanges");
  if (list == nullptr || !list->is_array()) return false;
  changes->reserve(list->size());
  for (const Json& change : *list) {
    const std::string* text = StringMember(change, "text");
    if (text == nullptr) return false;
    TextChange read{std::nullopt, *text};
    // Without a range the entry keeps nullopt, LSP's form for replacing the whole document. A
    // range that is there but does not fit fails the whole list.
    if (const Json* range = Member(change, "range"); range != nullptr) {
      Range r;
      if (!ReadRange(*range, &r)) return false;
      read.range = r;
    }
    changes->push_back(read);
  }
  return true;
}

constexpr char kMalformed[] = "its params are malformed";

}  // namespace

const char* Decode(const Json& params, InitializeParams* decoded) {
  if (const Json* options = Member(params, "initializationOptions");
      options != nullptr && !options->is_null()) {
    const Json* encoding = Member(*options, "encoding");
    if (encoding != nullptr) {
      if (!encoding->is_string() ||
          !ParseBufferEncoding(encoding->get_ref<const std::string&>(), &decoded->buffer)) {
        return "initializationOptions.encoding must be \"utf-8\", \"latin1\" or \"cp437\"";
      }
    }
    const Json* ends = Member(*options, "lineEnds");
    if (ends != nullptr &&
        (!ends->is_string() ||
         !ParseLineEnds(ends->get_ref<const std::string&>(), &decoded->lineEnds))) {
      return "initializationOptions.lineEnds must be \"asBuffer\", \"crlf\" or \"lf\"";
    }
    // A client that keeps a lone CR inside its line (Neovim, Emacs) says so: every position
    // is then counted by its lines.
    if (const Json* cr = Member(*options, "loneCr"); cr != nullptr) {
      // A value that is no string becomes null here, so it gets the same message as an unknown
      // name.
      const std::string* name = cr->is_string() ? &cr->get_ref<const std::string&>() : nullptr;
      if (name == nullptr || (*name != "lineEnd" && *name != "character")) {
        return "initializationOptions.loneCr must be \"lineEnd\" or \"character\"";
      }
      decoded->loneCrEndsLine = *name == "lineEnd";
    }
    if (const Json* replace = Member(*options, "replaceCatalog"); replace != nullptr) {
      if (!replace->is_boolean()) return "initializationOptions.replaceCatalog must be a boolean";
      decoded->replaceCatalog = replace->get<bool>();
    }
  }
  // Reads the client's capabilities, not initializationOptions, so it runs without options too; a
  // misfit among them returns before it.
  decoded->units = NegotiateUnits(params);
  return nullptr;
}

const char* Decode(const Json&, NoParams*) {
  return nullptr;
}

const char* Decode(const Json& params, DocumentParams* decoded) {
  return ReadUri(params, &decoded->uri) ? nullptr : "params.textDocument.uri is missing";
}

const char* Decode(const Json& params, DidOpenParams* decoded) {
  const Json* document = Member(params, "textDocument");
  const std::string* text = document == nullptr ? nullptr : StringMember(*document, "text");
  // Tests the text pointer, not its length, so a document opened with no characters in it is
  // accepted.
  if (!ReadUri(params, &decoded->uri) || text == nullptr ||
      !ReadVersion(params, &decoded->version)) {
    return kMalformed;
  }
  decoded->text = *text;
  return nullptr;
}

const char* Decode(const Json& params, DidSaveParams* decoded) {
  if (!ReadUri(params, &decoded->uri)) return kMalformed;
  // Clears what an earlier use of the struct left, so that no text means the client sent none. A
  // text that is no string counts as not sent, not as an error.
  decoded->text.reset();
  if (const Json* text = Member(params, "text"); text != nullptr && text->is_string()) {
    decoded->text = text->get_ref<const std::string&>();
  }
  return nullptr;
}

const char* Decode(const Json& params, DidChangeParams* decoded) {
  const bool read = ReadUri(params, &decoded->uri) && ReadVersion(params, &decoded->version) &&
                    ReadChanges(params, &decoded->changes);
  return read ? nullptr : kMalformed;
}

// Reads the position alone; the document's URI, in the same params, is left to DocumentParams.
const char* Decode(const Json& params, HoverParams* decoded) {
  const Json* at = Member(params, "position");
  if (at == nullptr || !ReadPosition(*at, &decoded->position)) {
    return "params.position is no Position";
  }
  return nullptr;
}

const char* Decode(const Json& params, CodeActionParams* decoded) {
  const Json* at = Member(params, "range");
  if (at == nullptr || !ReadRange(*at, &decoded->range)) return "params.range is no Range";
  return nullptr;
}

const char* Decode(const Json& params, ExecuteCommandParams* decoded) {
  const std::string* command = StringMember(params, "command");
  const Json* arguments = Member(params, "arguments");
  if (command == nullptr) return "params.command is missing";
  decoded->command = *command;
  // The array must be known to hold an element before [0], which does not check that on a const
  // Json.
  const Json* first = arguments != nullptr && arguments->is_array() && !arguments->empty()
                          ? &(*arguments)[0]
                          : nullptr;
  const std::string* uri = nullptr;
  if (first != nullptr && first->is_string()) uri = &first->get_ref<const std::string&>();
  if (first != nullptr && first->is_object()) {
    uri = StringMember(*first, "uri");
    // Taken as it comes, without a check that it names a known rule.
    if (const std::string* ends = StringMember(*first, "lineEnds")) decoded->lineEnds = *ends;
  }
  if (uri == nullptr) return "the command's first argument names no document";
  decoded->uri = *uri;
  return nullptr;
}

}  // namespace orvcat::lsp
