#pragma once
// Named values an object carries for its users, by key. Clipboard items keep
// where they came from and why they cannot be used here; the archive readers
// keep their manifest values.
#include <boost/any.hpp>
#include <map>
#include <string>

class KT_UserDataMixIn {
public:
    virtual ~KT_UserDataMixIn() = default;

    /** Inserts the value, or replaces the value of an existing key. [the owner's thread] */
    void setUserData(const std::string& key, boost::any value) { userData[key] = std::move(value); }
    /** Whether the key is present. [the owner's thread] */
    bool hasUserData(const std::string& key) const { return userData.count(key) != 0; }
    /** The value under the key; boost::bad_any_cast for another type or a missing key (test presence first).
        [the owner's thread] */
    template <class T>
    T getUserData(const std::string& key) const
    {
        auto it = userData.find(key);
        if (it == userData.end())
            throw boost::bad_any_cast();
        return boost::any_cast<T>(it->second);
    }

    /** The value under key, null when absent or of another type. [the owner's thread] */
    template <class T>
    const T* userValue(const std::string& key) const
    {
        auto it = userData.find(key);
        return it == userData.end() ? nullptr : boost::any_cast<T>(&it->second);
    }

    std::map<std::string, boost::any> userData;
};
