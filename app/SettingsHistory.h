// Undo and redo over the window's settings: a list of whole settings states, each one step, and the
// pictures (preview and result) made from recent states, kept within a byte budget so that going
// back to one of them shows its pictures at once. Main thread only.
#pragma once

#include "TraceParameters.h"
#include "TraceResult.h"

#include <QImage>

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

// What one undo step restores: every setting the engine is handed and what the controls keep beside
// them (the Gray choice, the manual cutoff, the fixed colours, the preset chosen).
struct SettingsState {
    TraceSettings settings;
    bool gray = false;
    int32_t manualCutoff = 0;
    std::vector<PaletteColour> fixedColours;
    int presetIndex = 0;
    friend bool operator==(const SettingsState&, const SettingsState&) = default;
};

// The pictures of one settings state: the final preview and the delivered result traced from it.
struct StatePictures {
    QImage preview;
    std::shared_ptr<const std::vector<TraceResult>> results;
};

class SettingsHistory {
public:
    // Pictures kept for undo take at most this many bytes: a few states of a 12 MP photo (48 MB a
    // preview) beside their results, far below the memory a large trace takes itself.
    static constexpr size_t kPictureBudgetBytes = size_t(512) << 20;

    // A history whose only step is the default settings, keeping pictures of up to pictureBudget bytes.
    explicit SettingsHistory(size_t pictureBudget = kPictureBudgetBytes) : m_pictureBudget(pictureBudget) {}

    // Starts a new history whose only step is state; the pictures stay.
    void reset(const SettingsState& state);
    // Makes state the newest step, dropping the steps undone before; a state equal to the current
    // step is no new step. Returns whether a step was added.
    bool record(const SettingsState& state);
    bool canUndo() const { return m_current > 0; }
    bool canRedo() const { return m_current + 1 < m_steps.size(); }
    // Moves one step back or forward and returns the state to show; null when there is none.
    const SettingsState* undo();
    const SettingsState* redo();
    const SettingsState& current() const { return m_steps[m_current]; }

    // Keeps pictures as made with settings, replacing those kept for them; the states whose pictures
    // were kept longest ago go first once the budget is passed. Pictures larger than the whole budget
    // are not kept.
    void keepPictures(const TraceSettings& settings, StatePictures pictures);
    // The pictures kept for settings, or null.
    const StatePictures* picturesOf(const TraceSettings& settings) const;
    // Drops every picture: they belong to an image just replaced.
    void forgetPictures();
    size_t pictureBytes() const { return m_pictureBytes; }

    // About how many bytes pictures hold: the preview's pixels and the result's segments.
    static size_t bytesOf(const StatePictures& pictures);

private:
    struct Kept {
        TraceSettings settings;
        StatePictures pictures;
        size_t bytes = 0;
    };

    size_t m_pictureBudget;
    std::vector<SettingsState> m_steps{SettingsState{}};
    size_t m_current = 0;
    // Newest last.
    std::list<Kept> m_kept;
    size_t m_pictureBytes = 0;
};
