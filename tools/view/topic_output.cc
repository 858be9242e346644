/*
 * Streams one topic to a file descriptor, gathering output so that the topic is never held whole
 * in memory. WriteTopic hands kEncoded to WriteEncoded, which decodes and writes UTF-8, while the
 * other two forms copy bytes into a fixed buffer. In both paths WalkTopic drives the work read by
 * read and a failed write ends the walk, so an end of kStopped here means that fd refused bytes.
 */
#include "view/topic_output.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/fd_io.h"
#include "console/symbol_output.h"
#include "view/text_decoder.h"

namespace orvcat::view {

namespace {

// Reads are 80 bytes at most: gathered, so that a long topic costs few writes.
constexpr size_t kOutBytes = 64 * 1024;

TopicWrite WriteEncoded(FileText& text, int64_t offset, int fd, TextEncoding encoding) {
  TextDecoder decoder(encoding);
  std::u32string characters;
  std::string out;
  bool written = true;
  const auto put = [&] {
    for (const char32_t cp : characters) PutUtf8(ShownCharacter(cp, true), out);
    characters.clear();
  };
  const TopicEnd end = WalkTopic(text, offset, [&](const ReadWalk& reads) {
    decoder.Decode(reads.text(), static_cast<size_t>(reads.length()), characters);
    put();
    if (out.size() >= kOutBytes) {
      written = WriteAll(fd, out.data(), out.size());
      out.clear();
    }
    return written;
  });
  // What the decoder adds at the end of its input still has to pass through put before the last
  // write.
  decoder.Finish(characters);
  put();
  if (written && !out.empty()) written = WriteAll(fd, out.data(), out.size());
  return {end, written};
}

}  // namespace

TopicWrite WriteTopic(FileText& text, int64_t offset, int fd, TopicForm form,
                      TextEncoding encoding) {
  if (form == TopicForm::kEncoded) return WriteEncoded(text, offset, fd, encoding);
  const auto buffer = std::make_unique_for_overwrite<char[]>(kOutBytes);
  char* out = buffer.get();
  size_t used = 0;
  bool written = true;
  const auto flush = [&] {
    if (used == 0 || !written) return;
    written = form == TopicForm::kRaw ? WriteAll(fd, out, used) : WriteScreenSymbols(fd, out, used);
    used = 0;
  };
  const TopicEnd end = WalkTopic(text, offset, [&](const ReadWalk& reads) {
    const char* bytes = form == TopicForm::kRaw ? reads.raw() : reads.text();
    const size_t n = form == TopicForm::kRaw ? reads.taken() : static_cast<size_t>(reads.length());
    // Flushing first keeps the copy inside the buffer: with 65500 bytes used, a read of 80 would
    // reach 65580, past 65536.
    if (used + n > kOutBytes) flush();
    std::memcpy(out + used, bytes, n);
    used += n;
    return written;
  });
  flush();
  return {end, written};
}

}  // namespace orvcat::view
