/*
 * Moves an index, m_current, through m_steps, which is never empty, so current() can look up its
 * step unchecked. Recording cuts off the steps after the index before it appends, while undo and
 * redo only move it. Pictures live apart in m_kept and are found by comparing settings;
 * m_pictureBytes follows each insertion and removal there, so the budget check needs no recount.
 */
#include "SettingsHistory.h"

#include <algorithm>

void SettingsHistory::reset(const SettingsState& state)
{
    m_steps.assign(1, state);
    m_current = 0;
}

bool SettingsHistory::record(const SettingsState& state)
{
    if (state == current())
        return false;
    // With steps 0 to 4 and m_current at 2, resize(3) drops steps 3 and 4, and state becomes step
    // 3.
    m_steps.resize(m_current + 1);
    m_steps.push_back(state);
    m_current = m_steps.size() - 1;
    return true;
}

const SettingsState* SettingsHistory::undo()
{
    if (!canUndo())
        return nullptr;
    --m_current;
    return &m_steps[m_current];
}

const SettingsState* SettingsHistory::redo()
{
    if (!canRedo())
        return nullptr;
    ++m_current;
    return &m_steps[m_current];
}

size_t SettingsHistory::bytesOf(const StatePictures& pictures)
{
    size_t bytes = static_cast<size_t>(std::max<qsizetype>(pictures.preview.sizeInBytes(), 0));
    if (!pictures.results)
        return bytes;
    for (const TraceResult& layer : *pictures.results) {
        bytes += sizeof(TraceResult);
        for (const TracePath& path : layer.paths)
            bytes += sizeof(TracePath) + path.curves.size() * sizeof(TraceCurve);
    }
    return bytes;
}

void SettingsHistory::keepPictures(const TraceSettings& settings, StatePictures pictures)
{
    // The earlier entry for these settings goes even when the new pictures turn out too large to
    // keep.
    m_kept.remove_if([&](const Kept& kept) {
        if (!(kept.settings == settings))
            return false;
        m_pictureBytes -= kept.bytes;
        return true;
    });
    const size_t bytes = bytesOf(pictures);
    if (bytes > m_pictureBudget)
        return;
    while (!m_kept.empty() && m_pictureBytes + bytes > m_pictureBudget) {
        m_pictureBytes -= m_kept.front().bytes;
        m_kept.pop_front();
    }
    m_kept.push_back({settings, std::move(pictures), bytes});
    m_pictureBytes += bytes;
}

const StatePictures* SettingsHistory::picturesOf(const TraceSettings& settings) const
{
    const auto kept
        = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& entry) { return entry.settings == settings; });
    // The pointer holds until keepPictures() or forgetPictures() removes the entry.
    return kept == m_kept.end() ? nullptr : &kept->pictures;
}

void SettingsHistory::forgetPictures()
{
    m_kept.clear();
    m_pictureBytes = 0;
}
