#include "connection/received_rate.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

using namespace std::chrono_literals;
using Clock = ReceivedRate::Clock;

TEST(ReceivedRate, RatesEachPeriodPerSecond) {
  ReceivedRate rate;
  const Clock::time_point t0{};
  rate.streamStarted(t0);
  for (int i = 1; i <= 1024; ++i) rate.samplesArrived(1, t0 + i * 1ms * 1000 / 1024);
  auto r = rate.reading(t0 + 1s);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->perSecond, 1024);
  EXPECT_FALSE(r->silent);
  // The next period counts afresh; a late tick is rated by its real length.
  rate.samplesArrived(51, t0 + 1500ms);
  r = rate.reading(t0 + 2500ms);
  EXPECT_EQ(r->perSecond, 34);
}

TEST(ReceivedRate, MarksTwoSecondsWithoutASample) {
  ReceivedRate rate;
  const Clock::time_point t0{};
  rate.streamStarted(t0);
  EXPECT_FALSE(rate.reading(t0 + 1s)->silent);  // never sent, but not yet 2 s
  auto r = rate.reading(t0 + 2s);
  EXPECT_TRUE(r->silent);
  EXPECT_EQ(r->perSecond, 0);
  rate.samplesArrived(3, t0 + 2500ms);
  EXPECT_FALSE(rate.reading(t0 + 3s)->silent);
  EXPECT_FALSE(rate.reading(t0 + 4s)->silent);  // 1.5 s since the last sample
  EXPECT_TRUE(rate.reading(t0 + 4500ms)->silent);
}

TEST(ReceivedRate, ShowsNothingWhileStoppedAndCountsNothingThen) {
  ReceivedRate rate;
  const Clock::time_point t0{};
  EXPECT_FALSE(rate.reading(t0));
  rate.streamStarted(t0);
  rate.streamStopped();
  rate.samplesArrived(100, t0 + 100ms);  // the tail of a stopped stream
  EXPECT_FALSE(rate.reading(t0 + 1s));
  rate.streamStarted(t0 + 5s);
  EXPECT_EQ(rate.reading(t0 + 6s)->perSecond, 0);
}

}  // namespace
}  // namespace zirn
