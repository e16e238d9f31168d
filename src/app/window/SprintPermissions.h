#pragma once

class QString;

namespace bw {

class UserDefaults;

// What a running writing sprint allows, as the sprint stores it: whether one runs ("sprintActive")
// and the four permissions it can withdraw. With no sprint running everything is allowed; during
// one, a permission that holds no value is withdrawn.
struct SprintPermissions {
    bool isActive = false;
    bool allowsScrolling = true;
    bool allowsPaste = true;
    bool allowsEarlierParagraphs = true;
    bool allowsToolbar = true;

    static SprintPermissions read(const UserDefaults& defaults);
    static bool isSprintKey(const QString& key);

    friend bool operator==(const SprintPermissions&, const SprintPermissions&) = default;
};

} // namespace bw
