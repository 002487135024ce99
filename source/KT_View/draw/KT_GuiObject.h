#pragma once
// Base of the editor's named objects (colours, graphics, controls): a name of at
// most 31 characters, the view manager the object belongs to, and the edit flags
// in the object's flags word beside its message-class bits.

#include "KT_Tree.h"

#include <cstdint>
#include <string>

class KT_IViewServices;

class KT_GuiObject : public KT_Tree {
public:
    static constexpr int32_t kFlagEditable = 1 << 20;
    static constexpr int32_t kFlagImmutable = 1 << 21;

    /** An unnamed object of the given view manager (null: belongs to none). [main] */
    explicit KT_GuiObject(KT_IViewServices* viewMan = nullptr);

    const char* getName() const override { return mName; }
    /** Copies at most 31 characters of the name; null or empty gives an empty name. [main] */
    virtual void setName(const char* name);
    virtual void setName(const std::string& name) { setName(name.c_str()); }
    /** The view manager given at construction, null for objects of none. [any] */
    virtual KT_IViewServices* getViewMan() const { return mViewMan; }
    /** The flags word: message-class bits and edit flags. [any] */
    virtual int getFlags() const { return flags; }

    /** Sets or clears the editable and immutable bits; recursive also on the children and the
        following siblings (and theirs). [main] */
    virtual void setEditFlags(bool editable, bool immutable, bool recursive);
    virtual bool isEditable() const { return (flags & kFlagEditable) != 0; }
    /** True while the immutable bit is clear. [any] */
    virtual bool isMutable() const { return (flags & kFlagImmutable) == 0; }

protected:
    KT_IViewServices* mViewMan = nullptr;
    char mName[32] = {};
};
