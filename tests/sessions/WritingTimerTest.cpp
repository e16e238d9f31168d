/*
 * Checks the countdown's states, its arithmetic and its log on a clock moved by hand, then the
 * alarm's sound data. A timer is set while idle, runs after start(), may pause and go on, and gets
 * back to idle by finishing, by cancelling or by the end of a sprint's lock. Usage counts and
 * rings land in one log, so its order shows which came first. The wave tests first read the sound
 * in use by its fixed offsets and then feed the reader small waves built by hand.
 */
#include "sessions/ChimeAlarm.h"
#include "support/QtPrinting.h"
#include "support/TimerRig.h"

#include <QFile>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

using State = WritingTimer::State;

TEST(WritingTimerTest, SetMinutesSplitsAndClampsWhileIdleOnly)
{
    struct Case {
        qint64 minutes;
        int hours;
        int rest;
    };
    // The last value is far too big for a 32-bit integer, so it has to be limited before it is
    // narrowed; it ends at 99:59. A negative length becomes zero.
    for (const Case& c : {Case{90, 1, 30}, Case{25, 0, 25}, Case{-5, 0, 0}, Case{1'000'000'000'000, 99, 59}}) {
        TimerRig rig;
        rig.timer.set(c.minutes);
        EXPECT_EQ(rig.timer.enteredHours(), c.hours) << c.minutes;
        EXPECT_EQ(rig.timer.enteredMinutes(), c.rest) << c.minutes;
    }

    TimerRig rig;
    rig.timer.set(10);
    rig.timer.start();
    rig.timer.set(90);
    EXPECT_EQ(rig.timer.enteredMinutes(), 10) << "running";
    rig.timer.pause();
    rig.timer.set(90);
    EXPECT_EQ(rig.timer.enteredMinutes(), 10) << "paused";
}

TEST(WritingTimerTest, EnteredValuesStayWithinWhatTheClockShows)
{
    TimerRig rig;
    rig.timer.setEnteredHours(-3);
    rig.timer.setEnteredMinutes(75);
    EXPECT_EQ(rig.timer.enteredHours(), 0);
    EXPECT_EQ(rig.timer.enteredMinutes(), 59);
    rig.timer.setEnteredHours(1'000'000);
    rig.timer.start();
    // The hours were cut to 99 and the minutes to 59 before, which makes 359940 seconds in all.
    EXPECT_EQ(rig.timer.duration(), 99 * 3600 + 59 * 60);
    EXPECT_EQ(rig.timer.displayText(), QStringLiteral("99:59"));
}

TEST(WritingTimerTest, StartWithNothingEnteredStaysIdleAndCountsNothing)
{
    TimerRig rig;
    EXPECT_FALSE(rig.timer.canStart());
    EXPECT_FALSE(rig.timer.canCancel());
    rig.timer.start();
    EXPECT_EQ(rig.timer.state(), State::idle);
    EXPECT_FALSE(rig.timer.isTicking());
    EXPECT_TRUE(rig.log.isEmpty());
}

TEST(WritingTimerTest, DisplayTextRoundsTheMinutesUp)
{
    TimerRig idle;
    idle.timer.set(90);
    EXPECT_EQ(idle.timer.displayText(), QStringLiteral("01:30"));

    struct Case {
        double elapsed; // of a 2 minute countdown
        const char* shown;
    };
    // 59 seconds gone leaves 61, which shows as 2 minutes; 60 gone leaves exactly 60 and shows as
    // 1. Rounding up keeps 00:00 off the display while time is left.
    for (const Case& c : {Case{60.8, "00:01"}, Case{60, "00:01"}, Case{59, "00:02"}, Case{0.001, "00:02"}}) {
        TimerRig rig;
        rig.timer.set(2);
        rig.timer.start();
        rig.tickAfter(c.elapsed);
        EXPECT_EQ(rig.timer.displayText(), QLatin1String(c.shown)) << 120 - c.elapsed << " s left";
    }
}

TEST(WritingTimerTest, PauseFreezesTheRemainderAndRestartCountsFromThere)
{
    TimerRig rig;
    rig.timer.set(3);
    rig.timer.start();
    rig.tickAfter(54.6);
    rig.timer.pause();
    EXPECT_EQ(rig.timer.state(), State::paused);
    EXPECT_DOUBLE_EQ(rig.timer.remaining(), 125.4);
    EXPECT_FALSE(rig.timer.isTicking());
    EXPECT_TRUE(rig.timer.canStart());

    // Time that passes during the pause must not count, so the 125.4 seconds are still there after
    // the restart.
    rig.advance(1000);
    rig.timer.start();
    EXPECT_EQ(rig.timer.state(), State::running);
    rig.tickAfter(125.3);
    EXPECT_EQ(rig.timer.state(), State::running);
    // 125.4 less 125.3 is not exactly 0.1 in binary, hence the tolerance.
    EXPECT_NEAR(rig.timer.remaining(), 0.1, 1e-9);
    rig.tickAfter(0.1);
    EXPECT_EQ(rig.timer.state(), State::idle);
    EXPECT_EQ(rig.log, (QStringList{"timerStarted", "timerFinished", "alarm"})) << "the restart counts nothing";
}

TEST(WritingTimerTest, LateTicksDoNotDrift)
{
    TimerRig rig;
    rig.timer.set(1);
    rig.timer.start();
    for (int tick = 1; tick < 20; ++tick) {
        rig.tickAfter(3);
        // What is left is checked against the full time passed, so a small error added by each
        // tick would show. After 19 ticks 3 seconds remain, and the twentieth ends the countdown.
        ASSERT_DOUBLE_EQ(rig.timer.remaining(), 60 - 3.0 * tick);
    }
    rig.tickAfter(3);
    EXPECT_EQ(rig.timer.state(), State::idle);
}

TEST(WritingTimerTest, FractionRemainingFollowsTheCountdown)
{
    TimerRig rig;
    // No countdown has run, so the duration is zero and the fraction must be 0 and not the result
    // of a division by it.
    EXPECT_EQ(rig.timer.fractionRemaining(), 0);
    rig.timer.set(10);
    rig.timer.start();
    EXPECT_EQ(rig.timer.fractionRemaining(), 1);
    // 150 of 600 seconds are gone, so 450 remain, which is 0.75.
    rig.tickAfter(150);
    EXPECT_DOUBLE_EQ(rig.timer.fractionRemaining(), 0.75);
    rig.timer.cancel();
    EXPECT_EQ(rig.timer.fractionRemaining(), 0);
    EXPECT_EQ(rig.timer.displayText(), QStringLiteral("00:00"));
}

TEST(WritingTimerTest, FinishingOnItsOwnCountsThenRings)
{
    TimerRig rig;
    rig.timer.set(25);
    rig.timer.start();
    rig.tickAfter(25 * 60);
    EXPECT_EQ(rig.timer.state(), State::idle);
    // The finish is counted before the alarm rings. Under a sprint's lock the ring comes first and
    // the timer counts nothing.
    EXPECT_EQ(rig.log, (QStringList{"timerStarted", "timerFinished", "alarm"}));
    EXPECT_EQ(rig.timer.displayText(), QStringLiteral("00:00"));
    EXPECT_EQ(rig.timer.enteredHours(), 0);
    EXPECT_EQ(rig.timer.enteredMinutes(), 0);
    EXPECT_FALSE(rig.timer.isTicking());
}

TEST(WritingTimerTest, FinishingForASprintRingsThenCallsBackAndCountsNothing)
{
    TimerRig rig;
    rig.timer.set(5);
    // The callback unlocks the timer from inside its own finish, so that has to work while the
    // timer is still busy finishing.
    rig.timer.lockForSprint([&] {
        rig.log.append(QStringLiteral("onFinish"));
        rig.timer.unlockFromSprint();
    });
    rig.timer.start();
    // Two seconds past the end: a late tick still finishes the countdown, and only once.
    rig.tickAfter(5 * 60 + 2);
    EXPECT_EQ(rig.log, (QStringList{"alarm", "onFinish"}));
    EXPECT_FALSE(rig.timer.isLocked());
}

TEST(WritingTimerTest, LockedTimerIgnoresPauseAndCancelUntilUnlocked)
{
    TimerRig rig;
    rig.timer.set(30);
    rig.timer.lockForSprint([] {});
    rig.timer.start();
    EXPECT_FALSE(rig.timer.canStart());
    EXPECT_FALSE(rig.timer.canCancel());
    rig.timer.pause();
    rig.timer.cancel();
    EXPECT_EQ(rig.timer.state(), State::running);
    EXPECT_EQ(rig.timer.duration(), 1800);

    // Unlocking does more than lift the lock: a countdown that is still running is dropped, back
    // to idle with no duration.
    rig.timer.unlockFromSprint();
    EXPECT_FALSE(rig.timer.isLocked());
    EXPECT_EQ(rig.timer.state(), State::idle);
    EXPECT_EQ(rig.timer.duration(), 0);
    EXPECT_FALSE(rig.timer.isTicking());
}

TEST(WritingTimerTest, TheTickerEndsTheCountdownWithoutHelp)
{
    TimerRig rig;
    rig.timer.set(1);
    rig.timer.start();
    EXPECT_TRUE(rig.timer.isTicking());
    // Only the clock moves here and no tick is sent by hand. The timer's own ticker has to notice
    // through the event loop, which is why the state is waited for.
    rig.advance(61);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.timer.state() == State::idle; }, 10000));
    EXPECT_TRUE(rig.log.contains(QStringLiteral("alarm")));
}

TEST(WritingTimerTest, TheChimeIsAShortAudiblePcmWave)
{
    QFile file(ChimeAlarm::resource);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // The fixed offsets below need the plain layout: 12 bytes of RIFF header, 24 of format chunk
    // and 8 of data header make 44, and the samples follow.
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    EXPECT_EQ(u16(20), 1) << "PCM";
    EXPECT_EQ(u16(34), 16) << "bits per sample";
    EXPECT_EQ(wav.mid(36, 4), "data");
    ASSERT_EQ(u32(40), quint32(wav.size() - 44));
    // Bytes of sound divided by bytes per second, the field at offset 28.
    const double seconds = double(u32(40)) / u32(28);
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 3.0);
    int peak = 0;
    // Steps by one 16-bit sample, and the bound keeps a lone last byte from being read as half of
    // one. The value is widened before abs() because 32768 does not fit in 16 bits.
    for (int at = 44; at + 1 < wav.size(); at += 2)
        peak = std::max(peak, std::abs(int(qint16(u16(at)))));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767) << "not clipped";

    const auto wave = ChimeAlarm::readWave(wav);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->format.sampleFormat(), QAudioFormat::Int16);
    EXPECT_EQ(wave->format.sampleRate(), int(u32(24)));
    EXPECT_EQ(wave->format.channelCount(), int(u16(22)));
    EXPECT_EQ(wave->samples, wav.mid(44));

    // Without an audio device it rings silently.
    ChimeAlarm chime;
    chime.ring();
    // A second ring straight after the first has to be harmless too. Nothing is compared; getting
    // through both calls is the test.
    chime.ring();
}

TEST(WritingTimerTest, AWaveThatIsNotSixteenBitPcmOrIsCutShortIsNotPlayed)
{
    // Builds one chunk: name, little-endian length, body, and a zero byte if the body is odd. The
    // length counts the body alone, without that byte.
    const auto chunk = [](const QByteArray& id, const QByteArray& body) {
        QByteArray bytes = id;
        QByteArray length(4, '\0');
        qToLittleEndian<quint32>(quint32(body.size()), length.data());
        bytes.append(length);
        return bytes + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    };
    // Fills in encoding, one channel, 8000 samples a second and the bits per sample. Bytes per
    // second and block size stay zero, and the reader accepts that.
    const auto fmt = [](quint16 encoding, quint16 bits) {
        QByteArray body(16, '\0');
        qToLittleEndian<quint16>(encoding, body.data());
        qToLittleEndian<quint16>(1, body.data() + 2);
        qToLittleEndian<quint32>(8000, body.data() + 4);
        qToLittleEndian<quint16>(bits, body.data() + 14);
        return body;
    };
    const auto riff = [](const QByteArray& chunks) { return "RIFF" + QByteArray(4, '\0') + "WAVE" + chunks; };
    const QByteArray samples("\x01\x02\x03\x04", 4);

    // "odd" is 3 bytes long and takes up 4 with its pad byte. A reader that forgot the pad would
    // look for the next name one byte too early.
    const auto padded
        = ChimeAlarm::readWave(riff(chunk("LIST", "odd") + chunk("fmt ", fmt(1, 16)) + chunk("data", samples)));
    ASSERT_TRUE(padded) << "an odd chunk before the format is skipped with its pad byte";
    EXPECT_EQ(padded->samples, samples);

    // Two bytes are missing at the end, so the data chunk promises 4 bytes and only 2 follow.
    const QByteArray cutShort = riff(chunk("fmt ", fmt(1, 16)) + chunk("data", samples)).chopped(2);
    // In order: a wrong file mark, 32-bit floating point samples, 8-bit samples, data with no
    // format before it, and the wave cut short.
    for (const QByteArray& bad : {QByteArray("RIFX"), riff(chunk("fmt ", fmt(3, 32)) + chunk("data", samples)),
             riff(chunk("fmt ", fmt(1, 8)) + chunk("data", samples)), riff(chunk("data", samples)), cutShort})
        EXPECT_FALSE(ChimeAlarm::readWave(bad)) << bad.toHex().toStdString();
}

} // namespace
