#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

// A broken property: named on stderr, then abort, which the fuzzer reports as a crash.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Reads a fuzz input front to back; past its end every read gives zeros or nothing.
class TFuzzBytes {
public:
    TFuzzBytes(const uint8_t* data, size_t size) : FData(data), FSize(size) {}

    bool AtEnd() const { return FPos >= FSize; }

    quint8 Byte() { return AtEnd() ? 0 : FData[FPos++]; }

    quint16 Word() {
        const quint16 high = Byte();
        return quint16(high << 8 | Byte());
    }

    // Up to `count` bytes from here on.
    std::pair<const quint8*, size_t> Take(size_t count) {
        const size_t n = std::min(count, FSize - std::min(FPos, FSize));
        const quint8* at = FData + std::min(FPos, FSize);
        FPos += n;
        return {at, n};
    }

    std::pair<const quint8*, size_t> Rest() { return Take(FSize); }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// A fuzz run made of steps that read their choices from the input: steps until the input
// is used up, then Finish, which checks how it ended. `args` go to the run's constructor.
template <typename TRun, typename... TArgs>
int RunSteps(const uint8_t* data, size_t size, TArgs... args) {
    TFuzzBytes in(data, size);
    TRun run(in, args...);
    while (!in.AtEnd())
        run.Step();
    run.Finish();
    return 0;
}
