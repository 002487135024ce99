#pragma once
// The product-neutral description of the pages of knobs that hosts and
// hardware controllers show: pages of named sections of parameter slots. A
// slot's position on its page is its position in the concatenation of the
// page's sections; a slot without a parameter stays in place, unassigned.
// Copies are deep; parameter descriptions stay shared references.

#include <string>
#include <vector>

struct KT_parameter;

class KT_ControllerLayoutParameter {
public:
    /** A slot showing label for the parameter (none: an empty slot); the label is taken over and the
        caller's string left empty. [any] */
    KT_ControllerLayoutParameter(std::string& label, KT_parameter* info);
    KT_ControllerLayoutParameter(const char* label, KT_parameter* info);
    virtual ~KT_ControllerLayoutParameter() = default;
    KT_ControllerLayoutParameter(const KT_ControllerLayoutParameter&) = default;
    KT_ControllerLayoutParameter& operator=(const KT_ControllerLayoutParameter&) = default;

    /** The parameter description, or null for an empty slot. [any] */
    KT_parameter* getParamInfo() const { return mInfo; }
    const std::string& getLabel() const { return mLabel; }

private:
    std::string mLabel;
    KT_parameter* mInfo;
};

class KT_ControllerLayoutPageSection {
public:
    /** An empty section named name. [any] */
    explicit KT_ControllerLayoutPageSection(const std::string& name);
    virtual ~KT_ControllerLayoutPageSection() = default;
    KT_ControllerLayoutPageSection(const KT_ControllerLayoutPageSection&) = default;
    KT_ControllerLayoutPageSection& operator=(const KT_ControllerLayoutPageSection&) = default;

    /** Appends a copy of the slot. [any] */
    void addParameter(const KT_ControllerLayoutParameter& parameter);
    const std::vector<KT_ControllerLayoutParameter>& getParameters() const { return mParameters; }
    const std::string& getName() const { return mName; }

private:
    std::string mName;
    std::vector<KT_ControllerLayoutParameter> mParameters;
};

class KT_ControllerLayoutPage {
public:
    /** An empty page named name for at most maxParameters slots. [any] */
    KT_ControllerLayoutPage(const std::string& name, int maxParameters);
    virtual ~KT_ControllerLayoutPage() = default;
    KT_ControllerLayoutPage(const KT_ControllerLayoutPage&) = default;
    KT_ControllerLayoutPage& operator=(const KT_ControllerLayoutPage&) = default;

    /** Appends a copy of the section and counts its slots; more slots than the maximum are logged, not
        refused. [any] */
    void addSection(const KT_ControllerLayoutPageSection& section);
    const std::vector<KT_ControllerLayoutPageSection>& getSections() const { return mSections; }
    const std::string& getName() const { return mName; }
    int getParameterCount() const { return mParameterCount; }
    int getMaxParameterCount() const { return mMaxParameterCount; }

private:
    std::string mName;
    std::vector<KT_ControllerLayoutPageSection> mSections;
    int mParameterCount = 0;
    int mMaxParameterCount;
};
