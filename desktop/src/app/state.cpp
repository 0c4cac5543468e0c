// The result channel: an unbounded queue behind one mutex, shared by every sender and the one
// receiver. Closing the receiving end releases what is queued and refuses later sends.
#include "app/state.hpp"

namespace qv::app {

bool ResultChannel::send(AppMessage message) {
  const std::lock_guard lock(mutex_);
  if (receiver_closed_) return false;
  queue_.push_back(std::move(message));
  return true;
}

std::optional<AppMessage> ResultChannel::try_receive() {
  const std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  AppMessage message = std::move(queue_.front());
  queue_.pop_front();
  return message;
}

void ResultChannel::close_receiver() {
  std::deque<AppMessage> dropped;
  {
    const std::lock_guard lock(mutex_);
    receiver_closed_ = true;
    dropped.swap(queue_);
  }
  // dropped (answers, figures and their images) is released here, outside the lock.
}

ResultReceiver::~ResultReceiver() {
  if (channel_) channel_->close_receiver();
}

std::pair<ResultSender, ResultReceiver> make_result_channel() {
  auto channel = std::make_shared<ResultChannel>();
  return {ResultSender(channel), ResultReceiver(channel)};
}

}  // namespace qv::app
