#pragma once
// The link between tag categories and NKS types and modes. The tags database
// loader fills an NKS_DefaultMapping from its NKS tables once, while it loads;
// afterwards the preset-to-NKS conversion only reads it, from any number of
// threads. Every key is brought to the owning description's canonical tag
// names first, so rows and presets written with alternative names meet.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace KT_Tags {
class Description;
class TagGroup;
} // namespace KT_Tags

/** An NKS type: the type and its sub-type (possibly empty). */
using NKS_Type = std::pair<std::string, std::string>;
/** A category pair: a tag group's name and a tag's name within it. */
using NKS_CategoryPair = std::pair<std::string, std::string>;

/** What the conversion asks of a mapping and how the loader fills it. Owned through a pointer to this base. */
class NKS_Mapping {
public:
    virtual ~NKS_Mapping() = default;

    /** The types of a category pair: the "Category" rows, then the "MonoCategory" rows when the preset's
        features hold the canonical "Mono" feature, else the "PolyCategory" rows. [any] */
    virtual std::vector<NKS_Type> getTypes(const NKS_CategoryPair& pair, const std::vector<std::string>& features,
                                           const std::vector<std::string>& characters,
                                           const KT_Tags::Description& description) const
        = 0;
    /** The modes of a category pair. [any] */
    virtual std::vector<std::string> getCategoryModes(const NKS_CategoryPair& pair,
                                                      const std::vector<std::string>& features,
                                                      const std::vector<std::string>& characters,
                                                      const KT_Tags::Description& description) const
        = 0;
    /** The modes of a tag of the "Features" group. [any] */
    virtual std::vector<std::string> getFeatureModes(const std::string& feature,
                                                     const std::vector<NKS_CategoryPair>& pairs,
                                                     const std::vector<std::string>& characters,
                                                     const KT_Tags::Description& description) const
        = 0;
    /** The modes of a tag of the "Character" group. [any] */
    virtual std::vector<std::string> getCharacterModes(const std::string& character,
                                                       const std::vector<NKS_CategoryPair>& pairs,
                                                       const std::vector<std::string>& characters,
                                                       const KT_Tags::Description& description) const
        = 0;
    /** The types and modes every preset gets, as loaded. [any] */
    virtual std::vector<NKS_Type> getPreDefinedTypes() const = 0;
    virtual std::vector<std::string> getPreDefinedModes() const = 0;

    /** A type row (map type 0 "Category", 1 "MonoCategory", 2 "PolyCategory"; others dropped). [loader] */
    virtual void addType(int mapType, const std::string& category, const std::string& subCategory,
                         const std::string& type, const std::string& subType, const KT_Tags::Description& description)
        = 0;
    /** A mode of a tag of the "Features" group (dropped without that group or tag). [loader] */
    virtual void addFeatureMode(const std::string& feature, const std::string& mode, const KT_Tags::TagGroup* features) = 0;
    /** A mode of a tag of the "Character" group (dropped without that group or tag). [loader] */
    virtual void addCharacterMode(const std::string& character, const std::string& mode,
                                  const KT_Tags::TagGroup* characters)
        = 0;
    /** A mode of a category pair. [loader] */
    virtual void addCategoryMode(const std::string& category, const std::string& subCategory, const std::string& mode,
                                 const KT_Tags::Description& description)
        = 0;
    virtual void addPreDefinedType(const std::string& type, const std::string& subType) = 0;
    virtual void addPreDefinedMode(const std::string& mode) = 0;
};

/** Lookup tables without built-in rows. Rows whose names are no tags of the description are dropped
    silently; value lists keep their order and their duplicates. */
class NKS_DefaultMapping : public NKS_Mapping {
public:
    std::vector<NKS_Type> getTypes(const NKS_CategoryPair& pair, const std::vector<std::string>& features,
                                   const std::vector<std::string>& characters,
                                   const KT_Tags::Description& description) const override;
    std::vector<std::string> getCategoryModes(const NKS_CategoryPair& pair, const std::vector<std::string>& features,
                                              const std::vector<std::string>& characters,
                                              const KT_Tags::Description& description) const override;
    std::vector<std::string> getFeatureModes(const std::string& feature, const std::vector<NKS_CategoryPair>& pairs,
                                             const std::vector<std::string>& characters,
                                             const KT_Tags::Description& description) const override;
    std::vector<std::string> getCharacterModes(const std::string& character,
                                               const std::vector<NKS_CategoryPair>& pairs,
                                               const std::vector<std::string>& characters,
                                               const KT_Tags::Description& description) const override;
    std::vector<NKS_Type> getPreDefinedTypes() const override { return preDefinedTypes; }
    std::vector<std::string> getPreDefinedModes() const override { return preDefinedModes; }

    void addType(int mapType, const std::string& category, const std::string& subCategory, const std::string& type,
                 const std::string& subType, const KT_Tags::Description& description) override;
    void addFeatureMode(const std::string& feature, const std::string& mode, const KT_Tags::TagGroup* features) override;
    void addCharacterMode(const std::string& character, const std::string& mode,
                          const KT_Tags::TagGroup* characters) override;
    void addCategoryMode(const std::string& category, const std::string& subCategory, const std::string& mode,
                         const KT_Tags::Description& description) override;
    void addPreDefinedType(const std::string& type, const std::string& subType) override;
    void addPreDefinedMode(const std::string& mode) override;

    /** Rewrites the pair to the canonical group and tag names; false when either is no name or alternative
        name of the description (the category may then be rewritten already). [any] */
    static bool canonicalizeCategory(std::string& category, std::string& subCategory,
                                     const KT_Tags::Description& description);
    /** Rewrites name to the canonical name of a tag of group; false without group or such a tag. [any] */
    static bool canonicalizeTag(std::string& name, const KT_Tags::TagGroup* group);

private:
    std::map<NKS_CategoryPair, std::vector<NKS_Type>> typeMap;
    std::map<NKS_CategoryPair, std::vector<NKS_Type>> monoTypeMap;
    std::map<NKS_CategoryPair, std::vector<NKS_Type>> polyTypeMap;
    std::map<std::string, std::vector<std::string>> featureModeMap;
    std::map<std::string, std::vector<std::string>> characterModeMap;
    std::map<NKS_CategoryPair, std::vector<std::string>> categoryModeMap;
    std::vector<NKS_Type> preDefinedTypes;
    std::vector<std::string> preDefinedModes;
};
