#pragma once
// Base of the editor's named objects (colours, graphics, controls, undo
// records): a name of at most 31 characters, the view manager the object
// belongs to, an id drawn from it, the edit flags in the object's flags word
// beside its message-class bits, and a property table.

#include "KT_Tree.h"
#include "KT_View_Property.h"

#include <cstdint>
#include <string>

class KT_IViewServices;

class KT_GuiObject : public KT_Tree, public iView_PropertyInterface {
public:
    static constexpr int32_t kFlagGuiObject = 1 << 10;
    static constexpr int32_t kFlagEditable = 1 << 20;
    static constexpr int32_t kFlagImmutable = 1 << 21;
    /** The whole flags word of a fresh object: a GUI object, editable, mutable. */
    static constexpr int32_t kInitialFlags = kFlagEditable | kFlagGuiObject;
    static constexpr int kMessageMarker = 12;

    /** An unnamed object of the given view manager (null: belongs to none, id 0); the id comes from the
        view manager's counter. [main] */
    explicit KT_GuiObject(KT_IViewServices* viewMan = nullptr);

    /** Message 12 writes a marker line to the log; then the object's own handling. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    const char* getName() const override { return mName; }
    using KT_Tree::findByName;
    /** Copies at most 31 characters of the name; null or empty gives an empty name. [main] */
    virtual void setName(const char* name);
    virtual void setName(const std::string& name) { setName(name.c_str()); }
    /** Whether the object may be changed: isMutable. [main] */
    virtual bool isModifiable() const { return isMutable(); }
    /** Sets the editable and immutable bits here and on the whole subtree; with withFollowingSiblings also
        on the following siblings and theirs. [main] */
    virtual void setEditFlags(bool editable, bool immutable, bool withFollowingSiblings);
    virtual bool isEditable() const { return (flags & kFlagEditable) != 0; }
    /** True while the immutable bit is clear. [any] */
    virtual bool isMutable() const { return (flags & kFlagImmutable) == 0; }
    /** The flags word: message-class bits and edit flags. [any] */
    virtual int getFlags() const { return flags; }
    /** A text command the view manager routes to the object; ignored here. [main] */
    virtual void receiveCom(const char* subject, const char* text);
    /** Logs "<name> @ <address>" for this object, its subtree and its following siblings. [main] */
    virtual void dump();
    /** The view manager given at construction, null for objects of none. [any] */
    virtual KT_IViewServices* getViewMan() const { return mViewMan; }
    /** No properties here. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;

    /** Names the object "<base> <id>", cut to 31 characters. [main] */
    void setDefaultName(const char* base);
    int getId() const { return mId; }
    /** The first GUI object, from start over its subtree and then its following siblings (depth first),
        whose stored name equals the text; null when none. [main] */
    static KT_GuiObject* findByName(KT_Tree* start, const char* text);

protected:
    KT_IViewServices* mViewMan = nullptr;
    int mId = 0;
    char mName[32] = {};
};
