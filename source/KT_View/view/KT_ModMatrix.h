#pragma once
// The editor's view of the modulation matrix: the slot modules ("MM" and
// digits), each with "Source", "Via" and numbered destinations ("Dest<d>",
// "Depth<d>", ...), found once through the view interface; values are always
// read live, so the queries follow the current assignments. Answers which
// destinations a source feeds, which slots modulate a parameter, what a source
// is called, and clears a destination with undo. Main thread only.

#include <string>
#include <vector>

class KT_View_Interface;
struct KT_ModuleInfo;
struct KT_parameter;

class KT_ModMatrix {
public:
    /** Destination parameter kinds: the base names of the numbered parameters. */
    enum Kind : int { kDest = 0, kDepth, kCurve, kQuantize, kRect, kSlew, kSampleHold, kKindCount };

    struct Slot {
        KT_View_Interface* provider = nullptr;
        const KT_ModuleInfo* module = nullptr;
        /** Consecutive Dest1, Dest2, ... parameters that exist. */
        int numDestinations = 0;

        /** The slot module's short name. [main] */
        std::string getName() const;
        /** The slot's parameter of that kind for the 0-based destination; null for another kind or none. */
        KT_parameter* getParameter(int kind, int destination) const;
        /** The parameter named base followed by destination + 1. [main] */
        KT_parameter* findParameter(const char* base, int destination) const;
        KT_parameter* getSource() const;
        KT_parameter* getVia() const;
        /** Resets Dest, Depth, Qntze, Curve, Rect, SH and Slew of the destination to their defaults, each
            under a "Change Parameter" undo record; a missing one is skipped. [main] */
        void clearDestination(int destination) const;
    };

    /** One used destination of a slot. */
    struct Assignment {
        int sourceIndex = 0;
        Slot slot;
        int destinationIndex = 0;
        const KT_ModuleInfo* targetModule = nullptr;
        KT_parameter* target = nullptr;

        std::string getName() const { return slot.getName(); }
    };

    /** Collects the slots from the interface's modules. [main] */
    explicit KT_ModMatrix(KT_View_Interface* viewInterface);
    /** Rebuilds the slot list: modules named "MM" and digits with "Source", "Via" and "Dest1". [main] */
    void scan();
    const std::vector<Slot>& getSlots() const { return mSlots; }

    /** Every used destination (Dest above 0 naming a known parameter) of the slots whose Source is the
        index, in slot and destination order. [main] */
    std::vector<Assignment> findAssignmentsForSource(int sourceIndex) const;
    /** Every destination whose Dest value equals the parameter id, in slot and destination order. [main] */
    std::vector<Assignment> findAssignments(int parameterId) const;
    /** The entry with that id of the product's "Modulation" menu table, else the engine's source name
        (empty outside the list). [main] */
    std::string getSourceName(int sourceIndex) const;

    /** Whether the name is "MM" followed by one or more digits and nothing else. [any] */
    static bool isSlotName(const char* name, size_t capacity);

private:
    KT_View_Interface* mProvider = nullptr;
    std::vector<Slot> mSlots;
};
