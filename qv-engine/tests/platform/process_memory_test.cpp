// The heap's tuning: pages faulted in ahead of use keep what they hold, the grown room is the heap's
// free top, and a thread's reserved heap holds its next allocations without growing.
#include "platform/process_memory.hpp"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace qv::platform {
namespace process_memory_test {
namespace {

const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

long faults_so_far() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// A private anonymous mapping of whole pages, untouched until the test touches it.
struct FreshPages {
  explicit FreshPages(std::size_t pages) : bytes(pages * kPage) {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    start = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
    // Page by page, so that the counts do not hang on whether the system hands out huge pages.
    if (start != nullptr) madvise(start, bytes, MADV_NOHUGEPAGE);
  }
  ~FreshPages() {
    if (start != nullptr) munmap(start, bytes);
  }
  long faults_writing_each_page() const {
    const long before = faults_so_far();
    for (std::size_t at = 0; at < bytes; at += kPage) start[at] = 1;
    return faults_so_far() - before;
  }
  std::size_t bytes;
  unsigned char* start;
};

TEST(ProcessMemory, PopulatedPagesTakeNoFaultsWhenWritten) {
  constexpr std::size_t kPages = 512;
  const FreshPages plain(kPages);
  const FreshPages populated(kPages);
  ASSERT_NE(plain.start, nullptr);
  ASSERT_NE(populated.start, nullptr);
  if (!platform_populate({populated.start, populated.bytes})) GTEST_SKIP() << "this kernel cannot populate a range";
  const long populated_faults = populated.faults_writing_each_page();
  const long plain_faults = plain.faults_writing_each_page();
  // Fresh pages fault once each; populated ones not at all, though under the address sanitizer its
  // shadow of them (a page for every eight, and one more where it straddles) still faults in.
  EXPECT_GE(plain_faults, static_cast<long>(kPages));
  EXPECT_LE(populated_faults, static_cast<long>(kPages) / 4);
}

TEST(ProcessMemory, PopulatingKeepsWhatThePagesHold) {
  const FreshPages pages(64);
  ASSERT_NE(pages.start, nullptr);
  // Every other page written before, the rest left untouched: both kinds must read back as they were.
  for (std::size_t at = 0; at < pages.bytes; at += 2 * kPage) std::memset(pages.start + at, 0x5a, kPage);
  platform_populate({pages.start, pages.bytes});
  for (std::size_t at = 0; at < pages.bytes; ++at) {
    const unsigned char expected = (at / kPage) % 2 == 0 ? 0x5a : 0;
    ASSERT_EQ(pages.start[at], expected) << "byte " << at;
  }
}

TEST(ProcessMemory, EmptyRoomIsLeftAlone) { EXPECT_FALSE(platform_populate({})); }

TEST(ProcessMemory, GrownRoomIsWholePagesOfTheFreeHeapTop) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no heap top";
#else
  ASSERT_TRUE(platform_keep_freed_memory());
  constexpr std::size_t kBytes = std::size_t{8} << 20;
  const HeapRoom room = platform_grow_heap(kBytes);
  ASSERT_NE(room.start, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room.start) % kPage, 0u);
  EXPECT_EQ(room.bytes % kPage, 0u);
  EXPECT_LE(room.bytes, kBytes);
  EXPECT_GE(room.bytes, kBytes - kPage);
  // The next allocation of the heap is carved out of the room.
  void* next = std::malloc(kPage);
  const auto at = reinterpret_cast<std::uintptr_t>(next);
  const auto room_start = reinterpret_cast<std::uintptr_t>(room.start);
  EXPECT_GE(at + kPage, room_start);
  EXPECT_LT(at, room_start + room.bytes);
  std::free(next);
  // A block the heap would map on its own leaves no room.
  EXPECT_EQ(platform_grow_heap(static_cast<std::size_t>(kMappedBlockBytes) * 2).bytes, 0u);
#endif
}

TEST(ProcessMemory, ReservedThreadHeapHoldsTheThreadsNextAllocations) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no arenas of its own per thread";
#else
  ASSERT_TRUE(platform_keep_freed_memory());
  std::size_t grown_by = 0;
  // A thread of its own, so that its allocations come from an arena of its own.
  std::thread([&grown_by] {
    platform_reserve_thread_heap(std::size_t{6} << 20);
    const std::size_t before = mallinfo2().arena;
    std::vector<void*> blocks;
    for (int i = 0; i < 1024; ++i) blocks.push_back(std::malloc(4000));
    grown_by = mallinfo2().arena - before;
    for (void* block : blocks) std::free(block);
  }).join();
  // Without the reservation the arena grows by the 4 MB the blocks take.
  EXPECT_EQ(grown_by, 0u);
#endif
}

}  // namespace
}  // namespace process_memory_test
}  // namespace qv::platform
