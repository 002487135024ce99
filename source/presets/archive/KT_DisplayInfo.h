#pragma once
// The progress sink an archive job writes on its worker thread and the editor
// reads to draw the job's progress. The editor's dialog layer implements it.

#include <string>

namespace KT_DisplayInfo {

class Progress {
public:
    virtual ~Progress() = default;
    /** Appends the text to the message list unless it equals the last message. [any] */
    virtual void addMessage(const std::string& text) = 0;
    /** The progress value in percent. [any] */
    virtual void setProgress(float percent) = 0;
    /** Marks the job finished. [any] */
    virtual void setFinished() = 0;
    /** The current step, from 1; 0 clears it. [any] */
    virtual void setCurrent(int step) = 0;
    /** The number of steps; 0 clears it. [any] */
    virtual void setTotal(int steps) = 0;
};

/** A sink that shows nothing, for jobs started without one. */
class NullProgress : public Progress {
public:
    void addMessage(const std::string&) override {}
    void setProgress(float) override {}
    void setFinished() override {}
    void setCurrent(int) override {}
    void setTotal(int) override {}
};

} // namespace KT_DisplayInfo
