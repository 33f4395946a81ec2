// Things due at a simulated time: deliveries on the network, posted socket
// events, a server's own work. Equal times keep the order they were added in.
#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace simulation {

class Scheduler {
public:
    void at(std::int64_t timeMs, std::function<void()> work) { queue_.push(Item{timeMs, nextOrder_++, std::move(work)}); }
    bool empty() const { return queue_.empty(); }
    std::int64_t nextTime() const { return queue_.top().timeMs; }
    // Takes the earliest item off the queue.
    std::function<void()> pop() {
        auto work = queue_.top().work;
        queue_.pop();
        return work;
    }

private:
    struct Item {
        std::int64_t timeMs;
        std::uint64_t order;
        std::function<void()> work;
        bool operator>(const Item& other) const {
            return timeMs != other.timeMs ? timeMs > other.timeMs : order > other.order;
        }
    };
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace simulation
