#pragma once
// The link between tag categories and NKS types and modes, filled from the
// tags database when it loads. NKS_DefaultMapping here only records what it
// is given, in order; the lookups the NKS conversion needs come with that
// conversion and replace the record.

#include <string>
#include <vector>

namespace KT_Tags {
class Description;
class TagGroup;
} // namespace KT_Tags

/** Where the tags loader files the rows of the six NKS tables. Owned through a pointer to this base. */
class NKS_Mapping {
public:
    virtual ~NKS_Mapping() = default;

    /** A type row (map type 0 "Category", 1 "MonoCategory", 2 "PolyCategory"). */
    virtual void addType(int mapType, const std::string& category, const std::string& subCategory,
                         const std::string& type, const std::string& subType, const KT_Tags::Description& description)
        = 0;
    /** A mode of a tag of the "Features" category (none when the description has no such category). */
    virtual void addFeatureMode(const std::string& feature, const std::string& mode, const KT_Tags::TagGroup* features) = 0;
    /** A mode of a tag of the "Character" category (none when the description has no such category). */
    virtual void addCharacterMode(const std::string& character, const std::string& mode,
                                  const KT_Tags::TagGroup* characters)
        = 0;
    /** A mode of a category pair. */
    virtual void addCategoryMode(const std::string& category, const std::string& subCategory, const std::string& mode,
                                 const KT_Tags::Description& description)
        = 0;
    virtual void addPreDefinedType(const std::string& type, const std::string& subType) = 0;
    virtual void addPreDefinedMode(const std::string& mode) = 0;
};

/** Records every registration as it arrives: the operation's name and its text arguments (a group as its
    name, or "-" when absent; the description is not recorded). */
class NKS_DefaultMapping : public NKS_Mapping {
public:
    struct Registration {
        std::string operation;
        std::vector<std::string> arguments;
        bool operator==(const Registration&) const = default;
    };

    void addType(int mapType, const std::string& category, const std::string& subCategory, const std::string& type,
                 const std::string& subType, const KT_Tags::Description& description) override;
    void addFeatureMode(const std::string& feature, const std::string& mode, const KT_Tags::TagGroup* features) override;
    void addCharacterMode(const std::string& character, const std::string& mode,
                          const KT_Tags::TagGroup* characters) override;
    void addCategoryMode(const std::string& category, const std::string& subCategory, const std::string& mode,
                         const KT_Tags::Description& description) override;
    void addPreDefinedType(const std::string& type, const std::string& subType) override;
    void addPreDefinedMode(const std::string& mode) override;

    const std::vector<Registration>& registrations() const noexcept { return mRegistrations; }

private:
    std::vector<Registration> mRegistrations;
};
