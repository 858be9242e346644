/*
 * Simulates the text and catalog files in maps, with failures and delays set by the test. OpenText
 * picks the text that Size, ReadAt and TextChanged then refer to, and CreateCatalog picks the
 * catalog that the append and discard calls change. ReadAt changes no member map and takes no
 * lock, so the settings must stay put while threads read.
 */
#include "support/memory_files.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace orvcat::testing {

namespace {

// Looks up without inserting, unlike operator[], so concurrent reads leave the maps unchanged.
template <typename Map>
auto ValueOr(const Map& map, const std::string& key, decltype(map.begin()->second) fallback) {
  const auto found = map.find(key);
  return found == map.end() ? fallback : found->second;
}

}  // namespace

const std::string& MemoryFiles::Catalog() const {
  static const std::string kNone;
  const auto found = files.find(catalogPath_);
  return found == files.end() ? kNone : found->second;
}

int64_t MemoryFiles::TextLength() const {
  // With 10 filler bytes and 5 stored, padding to 20 gives 20, but padding to 12 leaves 15.
  const int64_t stored = ValueOr(fillerCount, textPath_, int64_t{0}) +
                         static_cast<int64_t>(files.at(textPath_).size());
  return std::max(stored, ValueOr(paddedTo, textPath_, int64_t{0}));
}

int64_t MemoryFiles::Size() {
  if (!textOpen || readInOrder.count(textPath_) != 0) return -1;
  return TextLength();
}

long MemoryFiles::ReadAt(char* buffer, size_t capacity, int64_t offset) {
  if (!textOpen) return -1;
  const std::string& stored = files.at(textPath_);
  const int64_t filler = ValueOr(fillerCount, textPath_, int64_t{0});
  const int64_t end = filler + static_cast<int64_t>(stored.size());
  const int64_t size = TextLength();
  const int64_t failAt = ValueOr(failReadAt, textPath_, int64_t{-1});
  if (longestRead != 0) capacity = std::min(capacity, longestRead);
  if (slowReadsFrom >= 0 && offset >= slowReadsFrom) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int64_t stop = size;
  // With size 10 and failAt 6, a large read at 0 delivers 6 bytes and the next, at 6, fails. A
  // read starting beyond failAt is not affected.
  if (failAt >= 0 && failAt <= size && offset <= failAt) {
    if (offset == failAt) return -1;
    stop = failAt;
  }
  const int64_t n = std::clamp<int64_t>(stop - offset, 0, static_cast<int64_t>(capacity));
  // Copies run by run through filler, stored bytes and padding. With 4 filler bytes, 3 stored and
  // padding to 9, a full read takes runs of 4, 3 and 2.
  for (int64_t done = 0; done < n;) {
    const int64_t at = offset + done;
    if (at < filler || at >= end) {
      const int64_t run = std::min(n - done, at < filler ? filler - at : size - at);
      std::memset(buffer + done, fillerByte, static_cast<size_t>(run));
      done += run;
    } else {
      const int64_t run = std::min(n - done, end - at);
      std::memcpy(buffer + done, stored.data() + (at - filler), static_cast<size_t>(run));
      done += run;
    }
  }
  if (bytesRead != nullptr) bytesRead->fetch_add(n, std::memory_order_relaxed);
  return static_cast<long>(n);
}

bool MemoryFiles::Exists(const char* path) {
  calls.push_back(std::string("exists ") + path);
  return files.count(path) != 0;
}

bool MemoryFiles::CreateCatalog(const char* path, bool replace) {
  calls.push_back(std::string("create ") + path);
  if (failCreate || (!replace && files.count(path) != 0)) return false;
  catalogPath_ = path;
  files[catalogPath_].clear();
  appended_ = 0;
  return true;
}

bool MemoryFiles::OpenText(const char* path) {
  calls.push_back(std::string("open ") + path);
  if (files.count(path) == 0 || unopenable.count(path) != 0) return false;
  textPath_ = path;
  textOpen = true;
  return true;
}

void MemoryFiles::CloseText() {
  calls.push_back("close-text");
  textOpen = false;
}

bool MemoryFiles::TextChanged() {
  return changedWhileRead.count(textPath_) != 0;
}

bool MemoryFiles::AppendCatalog(const unsigned char* bytes, size_t n) {
  calls.push_back("append " + std::to_string(n));
  std::string& catalog = files[catalogPath_];
  size_t kept = n;
  if (failAppendAfter >= 0) {
    // The limit spans all appends since CreateCatalog: with limit 10 and 8 bytes stored, an append
    // of 5 keeps 2 and returns false.
    kept = static_cast<size_t>(
        std::clamp<int64_t>(failAppendAfter - appended_, 0, static_cast<int64_t>(n)));
  }
  catalog.append(reinterpret_cast<const char*>(bytes), kept);
  appended_ += static_cast<int64_t>(kept);
  return kept == n;
}

bool MemoryFiles::FinishCatalog() {
  calls.push_back("finish");
  return !failFinish;
}

void MemoryFiles::DiscardCatalog() {
  calls.push_back("discard");
  // The emptied entry stays in files, so Exists still finds it.
  if (!failDiscard) files[catalogPath_].clear();
}

}  // namespace orvcat::testing
