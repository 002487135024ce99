#pragma once
// Named values an object carries for its users, by key. The archive readers
// keep their manifest values here.
#include <boost/any.hpp>
#include <map>
#include <string>

class KT_UserDataMixIn {
public:
    virtual ~KT_UserDataMixIn() = default;

    /** The value under key, null when absent or of another type. [any thread that owns the object] */
    template <class T>
    const T* userValue(const std::string& key) const
    {
        auto it = userData.find(key);
        return it == userData.end() ? nullptr : boost::any_cast<T>(&it->second);
    }

    std::map<std::string, boost::any> userData;
};
