// Writes the writing timer's chime: two soft bell strokes, a fifth apart, as 16-bit mono PCM WAV.
// Each stroke is a few inharmonic partials with exponential decay, so it sounds struck rather than
// beeped; a short attack avoids a click.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr double length = 1.6; // seconds

struct Partial {
    double ratio;
    double level;
    double decay; // per second
};

// Ratios after a small struck bell: the hum below, the fundamental, and brighter partials that die first.
constexpr Partial partials[] = {
    {0.5, 0.20, 2.2}, {1.0, 0.55, 2.8}, {2.0, 0.22, 4.5}, {2.76, 0.12, 6.5}, {5.4, 0.05, 10.0}};

struct Stroke {
    double at; // seconds
    double frequency;
    double level;
};

constexpr Stroke strokes[] = {{0.0, 1318.5, 0.9}, {0.22, 880.0, 1.0}};

double stroke(const Stroke& s, double t)
{
    const double since = t - s.at;
    if (since < 0)
        return 0;
    const double attack = std::min(1.0, since / 0.004);
    double value = 0;
    for (const Partial& p : partials)
        value += p.level * std::exp(-p.decay * since) * std::sin(2 * std::numbers::pi * s.frequency * p.ratio * since);
    return s.level * attack * value;
}

void put16(std::ofstream& out, std::uint16_t v)
{
    const char bytes[] = {char(v & 0xff), char(v >> 8)};
    out.write(bytes, 2);
}

void put32(std::ofstream& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
        return 2;
    }
    const int count = int(length * sampleRate);
    const int fadeOut = sampleRate / 10;
    std::vector<std::int16_t> samples(std::size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        double value = 0;
        for (const Stroke& s : strokes)
            value += stroke(s, t);
        if (i > count - fadeOut)
            value *= double(count - i) / fadeOut;
        samples[std::size_t(i)] = std::int16_t(std::lround(std::clamp(value * 0.45, -1.0, 1.0) * 32767));
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, sampleRate);
    put32(out, sampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (std::int16_t sample : samples)
        put16(out, std::uint16_t(sample));
    out.close();
    if (!out) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
