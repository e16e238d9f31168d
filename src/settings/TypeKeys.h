#pragma once

#include "settings/TypeSettings.h"

#include <QString>

namespace bw {

// The user-defaults keys one set of type settings is stored under, with the values that apply
// when a key holds nothing.
struct TypeKeys {
    TypeSettings defaults;
    QString fontFamily;
    QString baseSize;
    QString lineHeight;
    QString paragraphSpacing;
    QString measure;
    QString bookFormatting;

    // The editor's set, shared with the previews.
    static const TypeKeys& screen();
    // The print set: each screen key with "print" before it and its first letter upper-cased.
    static const TypeKeys& printing();
};

} // namespace bw
