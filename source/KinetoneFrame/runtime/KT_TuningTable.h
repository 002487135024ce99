#pragma once
// Pitches of the 128 MIDI notes read from the text of a tuning file: the lines
// "note <n>=<cents>" of its "[Tuning]" and "[Exact Tuning]" sections.

class KT_TuningTable {
public:
    static constexpr int kNoteCount = 128;
    static constexpr float kMaxPitch = 150.0f;

    /** Equal temperament (note n has pitch n), then the "[Tuning]" section and last the "[Exact Tuning]"
        section of text. [any] Never throws: malformed lines are passed over or logged; null reads as "". */
    explicit KT_TuningTable(const char* text);

    /** Reads the "note <n>=<cents>" lines of one section up to a line starting with '[' or the end of the
        text. [any] Never throws: a line with a note but no number after '=' is logged and changes nothing. */
    void read(const char* sectionText);

    /** The pitch of note (0 to 127) in semitones, at most 150. [any] A note outside 0 to 127 fails the
        assertion. */
    float getPitch(int note) const;

private:
    float mPitches[kNoteCount];
};
