// The result channel: arrival order, many senders, and a closed receiving end.
#include "app/state.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app_test_support.hpp"

namespace qv::app {
namespace state_test {
namespace {

// Works for every message the variant can hold, provided each has a generation of the same type; a
// new message without one would not compile.
std::uint64_t generation_of(const AppMessage& message) {
  return std::visit([](const auto& m) { return m.generation; }, message);
}

// Only the order within one sender is fixed; messages of different senders may mix freely.
TEST(ResultChannel, KeepsEachSendersOrderAcrossThreads) {
  auto [tx, rx] = make_result_channel();
  constexpr std::uint64_t kSenders = 4;
  constexpr std::uint64_t kEach = 500;
  std::vector<std::thread> senders;
  // Sender s sends the generations s * kEach + 0 .. kEach - 1, in order.
  for (std::uint64_t s = 0; s < kSenders; ++s)
    senders.emplace_back([tx = tx, s] {
      for (std::uint64_t i = 0; i < kEach; ++i)
        EXPECT_TRUE(tx.send(RestyledFiguresMessage{.figures = {}, .generation = s * kEach + i, .dark = false}));
    });
  // All sends are finished before the first read, so an empty result below means the queue is
  // drained and not that a sender is slow.
  for (std::thread& sender : senders) sender.join();
  std::vector<std::uint64_t> next(kSenders, 0);
  std::uint64_t received = 0;
  while (std::optional<AppMessage> message = rx.try_receive()) {
    const std::uint64_t generation = generation_of(*message);
    // Generation 1203 belongs to sender 2, at position 203.
    const std::uint64_t sender = generation / kEach;
    ASSERT_LT(sender, kSenders);
    EXPECT_EQ(generation % kEach, next[sender]) << "sender " << sender;
    ++next[sender];
    ++received;
  }
  EXPECT_EQ(received, kSenders * kEach);
}

TEST(ResultChannel, ClosedReceiverRefusesSendsAndReleasesWhatWasQueued) {
  auto [tx, rx] = make_result_channel();
  auto image = std::make_shared<const compute::FigureRaster>();
  compute::FigureImage queued;
  queued.image = image;
  ASSERT_TRUE(tx.send(RestyledFiguresMessage{.figures = {queued}, .generation = 1, .dark = false}));
  // Now only the local pointer and the queued message own the image, hence the count of 2.
  queued.image.reset();
  EXPECT_EQ(image.use_count(), 2);
  {
    // Moving the receiver into this block closes it at the brace, while the sender lives on.
    const ResultReceiver dropped = std::move(rx);
  }
  EXPECT_EQ(image.use_count(), 1) << "the queued figure is released with the receiver";
  EXPECT_FALSE(tx.send(AnswerMessage{}));
}

}  // namespace
}  // namespace state_test
}  // namespace qv::app
