#pragma once
// A headless view interface that records the InterCom messages the editor sends
// and the MIDI-learn commands (PCore's "MidiC" pairs), and passes both on.

#include "KT_Headless_View_Interface.h"
#include "KT_parameter.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class RecordingInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    void sendInterComMessage(const char* addressee, const char* subject, const char* text) override
    {
        sent.push_back({ addressee ? addressee : "", subject ? subject : "", text ? text : "" });
        if (passOn)
            KT_Headless_View_Interface::sendInterComMessage(addressee, subject, text);
    }
    void view_setParameter(int id, const void* value) override
    {
        const KT_parameter* midi = findParameter("PCore", "MidiC");
        if (midi && id == midi->ParamID && value) {
            const auto* words = static_cast<const int32_t*>(value);
            learn.emplace_back(words[0], words[1]);
        }
        KT_Headless_View_Interface::view_setParameter(id, value);
    }
    /** The learn commands of one kind (1 set, 3 add, 0 remove; 1 with id -1 ends learning). */
    int count(int command, bool endOnly = false) const
    {
        int n = 0;
        for (const auto& [id, c] : learn)
            n += c == command && (id == -1) == endOnly;
        return n;
    }

    std::vector<std::array<std::string, 3>> sent;
    std::vector<std::pair<int, int>> learn;
    bool passOn = true;
};
