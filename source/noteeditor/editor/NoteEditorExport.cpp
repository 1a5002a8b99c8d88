#include "noteeditor/editor/NoteEditor.h"

#include "noteeditor/export/TrackSequenceExport.h"
#include "plugin/settings/AppSettings.h"

#include <limits>

bool NoteEditor::exportMidiFile (const juce::File& file)
{
    auto start = std::numeric_limits<double>::max();
    auto end = std::numeric_limits<double>::lowest();

    if (playHead.isLooping())
    {
        const auto loop = playHead.getLoopRange();
        start = loop.start;
        end = loop.end;
    }
    else
    {
        for (const auto& key : pitchModel.getGroupLayerKeys (editingTrack))
        {
            if (const auto result = pitchModel.getLayer (key))
            {
                start = std::min (start, result->playbackStart);
                end = std::max (end, result->playbackEnd);
            }
        }
    }

    // Checked before anything touches the disk, so an existing file stays when there is
    // nothing to export; the writer itself replaces the target only with a complete file.
    if (! (start < end))
        return false;

    if (const auto created = file.getParentDirectory().createDirectory(); created.failed())
        return false;

    const auto sequenceName = isAra ? editingTrack : juce::String ("Zerno midi");
    const auto sequence = TrackSequenceExport::buildTrackSequence (pitchModel, editingTrack, start, end, sequenceName);
    return songModel.writeMidiFile (file, *sequence, start, end, MidiExportOptions {});
}

juce::File NoteEditor::getDefaultMidiFile()
{
    // The track name comes from the host: it must not lead out of the folder.
    auto name = isAra ? juce::File::createLegalFileName (editingTrack).trim() : juce::String();

    if (name.isEmpty() || name == "." || name == "..")
        name = "Zerno";

    return juce::File (settings.getExportFolder()).getChildFile (name + ".midi");
}
