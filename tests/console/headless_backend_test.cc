/*
 * Runs the headless backend on real pipes and checks the keys it decodes and the bytes it prints.
 * The key tests give it a read end and -1 for the output; the print test gives it -1 for the input
 * and a write end. The tests close the descriptors themselves, after the last call that uses them.
 */
#include "console/headless_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace orvcat {
namespace {

// A pipe whose write end is filled and closed up front, as `printf ... | orvcat` does.
int PipeWith(const std::string& bytes) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // Nobody reads yet, so the bytes must fit in the pipe's own buffer or this write would block for
  // good.
  EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fds[1]);
  return fds[0];
}

TEST(HeadlessBackend, DecodesThePipeThenReportsTheEndForever) {
  // Nothing follows the last Esc, so only the end of the pipe settles that it is the key 27 and
  // not the start of a sequence.
  const int in = PipeWith("Y\x1b[11~\x1b");
  HeadlessBackend backend(in, -1);
  std::vector<int> codes;
  for (int i = 0; i < 5; ++i) {
    const Key key = backend.ReadKey();
    codes.push_back(key.scan == kScanEndOfInput ? -2 : key.scan == kScanExtended ? -1 : key.code);
  }
  EXPECT_EQ(codes, (std::vector<int>{'Y', -1, 27, -2, -2}));
  close(in);
}

TEST(HeadlessBackend, ASequenceMaySpanTwoReads) {
  // More than the backend's buffer of 256 bytes, with the sequence across its end.
  const int in = PipeWith(std::string(255, 'a') + "\x1b[A" + "b");
  HeadlessBackend backend(in, -1);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(backend.ReadKey().code, 'a');
  EXPECT_EQ(backend.ReadKey().scan, kScanExtended);
  EXPECT_EQ(backend.ReadKey().code, 'b');
  EXPECT_EQ(backend.ReadKey().scan, kScanEndOfInput);
  close(in);
}

TEST(HeadlessBackend, ANonBlockingInputWithNoByteYetIsWaitedOn) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
  std::thread late([&] {
    // The pause lets ReadKey meet an empty pipe first, where a non-blocking read fails with EAGAIN
    // instead of reporting the end.
    usleep(100000);
    EXPECT_EQ(write(fds[1], "y", 1), 1);
    close(fds[1]);
  });
  HeadlessBackend backend(fds[0], -1);
  EXPECT_EQ(backend.ReadKey().code, 'y');
  EXPECT_EQ(backend.ReadKey().scan, kScanEndOfInput);
  late.join();
  close(fds[0]);
}

TEST(HeadlessBackend, AClosedInputHasNoKeys) {
  HeadlessBackend backend(-1, -1);
  EXPECT_EQ(backend.ReadKey().scan, kScanEndOfInput);
  EXPECT_EQ(backend.ReadKey().scan, kScanEndOfInput);
}

TEST(HeadlessBackend, PrintOutWritesTheBytesUnchanged) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  HeadlessBackend backend(-1, fds[1]);
  // The length is given because the text holds a NUL: without it the string would stop after 14 of
  // its 18 bytes.
  const std::string message("\n Max. \x1b]0;t\x07\xff\0end", 18);
  backend.PrintOut(message.data(), message.size());
  close(fds[1]);
  std::string got(64, '\0');
  const ssize_t n = read(fds[0], got.data(), got.size());
  close(fds[0]);
  ASSERT_GT(n, 0);
  got.resize(static_cast<size_t>(n));
  EXPECT_EQ(got, message);
  EXPECT_TRUE(backend.Fits(1000, 1000));
}

}  // namespace
}  // namespace orvcat
