#include "user/wake_alarm.h"

#include "harness/clock.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace win16::user {
namespace {

class WakeAlarm {
  public:
    WakeAlarm() {
        timespec resolution{};
        clock_getres(CLOCK_MONOTONIC_COARSE, &resolution);
        // The coarse clock lags the precise one the thread sleeps on by up to its resolution;
        // ringing that much later keeps the coarse clock from still reading "not yet".
        slackMs_ = static_cast<uint64_t>(resolution.tv_sec) * 1000 +
                   static_cast<uint64_t>(resolution.tv_nsec) / 1000000 + 1;
        thread_ = std::thread([this] { Run(); });
    }

    ~WakeAlarm() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }

    void Arm(uint64_t realMs, std::atomic<bool>& rang) {
        rang.store(false, std::memory_order_relaxed);
        {
            std::lock_guard lock(mutex_);
            armedMs_ = realMs + slackMs_;
            rang_ = &rang;
        }
        changed_.notify_one();
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (rang_ == nullptr) {
                changed_.wait(lock);
                continue;
            }
            // steady_clock and the coarse clock count from the same origin on this system.
            auto when = std::chrono::steady_clock::time_point(std::chrono::milliseconds(armedMs_));
            if (changed_.wait_until(lock, when) == std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= when) {
                rang_->store(true, std::memory_order_relaxed);
                rang_ = nullptr;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool>* rang_ = nullptr; // the flag to raise, while armed
    uint64_t armedMs_ = 0;
    uint64_t slackMs_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};

WakeAlarm& Alarm() {
    static WakeAlarm alarm;
    return alarm;
}

} // namespace

void ArmWakeAlarm(uint64_t realMs, std::atomic<bool>& rang) {
    Alarm().Arm(realMs, rang);
}

} // namespace win16::user
