#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace bw::fuzz {

// Text from fuzz bytes: UTF-8 mostly, raw UTF-16 (lone surrogates included) when the first byte
// asks for it, so readers meet both what files hold and what an editor buffer can hold.
QString textFromBytes(const uint8_t* data, size_t size);

// Stops the process so the fuzzer records the input; a broken invariant is a finding.
[[noreturn]] void fail(const char* what);

} // namespace bw::fuzz
