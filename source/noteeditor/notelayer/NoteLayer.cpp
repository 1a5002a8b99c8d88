/*
 * Draws one layer's notes in the note editor and keeps its selection, colours and decoder
 * settings. Note times are stored relative to the source and shown at timeOffset, the playback
 * start minus the source start, so every hit test and draw adds it. paint walks the notes in start
 * order until one starts past the view, then draws the selected notes again on top. drawNote adds
 * velocity bars, pitch-bend curves and cached labels when the note is big enough. The selection is
 * a set of note pointers, cleared when the note list or either range changes.
 */
#include "noteeditor/notelayer/NoteLayer.h"

#include "model/SongDataModel.h"
#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/notelayer/PencilCursor.h"
#include "noteeditor/piano/MidiNoteName.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour greyedNoteColour { 0xffd3d3d3 };
const juce::Colour darkBendColour { 0xff555555 };

/** The middle row of a pitch, where an unbent pitch-bend curve runs. */
int centreRowOf (int pitch) { return NoteRows::firstRowOf (pitch) + NoteRows::rowsPerSemitone / 2; }

/** Pitch-bend values are thirds of a semitone: three rows each. */
constexpr int rowsPerBendStep = 3;

/** Selected notes are drawn at brightness 0.8, unless the note colour is already close
    to that (the default colour is at 0.79): then they step 0.3 away from it, darker
    for a bright colour and brighter for a dark one, so a selection always shows. */
float selectedBrightnessFor (float brightness)
{
    constexpr float selectedBrightness = 0.8f, leastDifference = 0.2f, step = 0.3f;

    // Example: brightness 0.79 is within 0.2 of 0.8 and above 0.5, so selected notes drop to 0.49;
    // brightness 0.3 is far enough away and gets 0.8.
    if (std::abs (selectedBrightness - brightness) >= leastDifference)
        return selectedBrightness;

    return brightness > 0.5f ? std::max (0.0f, brightness - step) : std::min (1.0f, brightness + step);
}
} // namespace

NoteLayer::NoteLayer (juce::String layerKey, std::int32_t layerColour, std::shared_ptr<APitchActivationsToNotes> decoderToUse,
                      NoteEditor* editorToUse, SongDataModel* snapperToUse, PitchModelInterface* clipboard,
                      juce::UndoManager* undoManagerToUse)
    : ViewableLayer (std::move (layerKey), layerColour),
      editor (editorToUse),
      snapper (snapperToUse),
      clipboardOwner (clipboard),
      undoManager (undoManagerToUse),
      decoder (std::move (decoderToUse)),
      addNoteCursor (PencilCursor::create())
{
    setColour (layerColour);
}

NoteLayer::~NoteLayer() = default;

//==============================================================================
void NoteLayer::setColour (std::int32_t argb)
{
    auto c = juce::Colour ((juce::uint32) argb);
    const auto brightness = c.getBrightness();

    // Very bright notes would vanish against their labels and the selection: tone them down.
    if (brightness > 0.8f)
    {
        // Example: brightness 0.9 scales every channel by 1/1.09, about 0.917, and keeps alpha.
        const auto scale = 1.0f / (1.0f + 0.1f * brightness);
        c = juce::Colour ((juce::uint8) (int) (c.getRed() * scale), (juce::uint8) (int) (c.getGreen() * scale),
                          (juce::uint8) (int) (c.getBlue() * scale), c.getAlpha());
    }

    colour = (std::int32_t) c.getARGB();
    // A fully transparent colour keeps a transparent selection; any other alpha is made opaque.
    selectedColour = juce::Colour::fromHSV (c.getHue(), c.getSaturation(), selectedBrightnessFor (c.getBrightness()),
                                            c.getAlpha() == 0 ? 0.0f : 1.0f);

    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    const auto isGrey = std::abs (r - g) <= 0.05f && std::abs (g - b) <= 0.05f && std::abs (r - b) <= 0.05f;
    // Outlines of unfilled notes are yellow for a grey note colour and red otherwise; channels all
    // within 0.05 of each other count as grey.
    contrastColour = isGrey ? juce::Colour (0xffffff00) : juce::Colour (0xffff0000);
}

bool NoteLayer::setParameter (std::int32_t kind, float value, std::string)
{
    // Without a decoder no parameter changes; the result tells whether a value actually changed.
    if (decoder == nullptr)
        return false;

    auto& parameters = decoder->getParameters();

    // Kind 1 sets the onset threshold and kind 7 switches pitch bends on for any non-zero value;
    // other kinds are ignored.
    if (kind == 1)
    {
        if (parameters.onsetThreshold == value)
            return false;

        parameters.onsetThreshold = value;
        return true;
    }

    if (kind == 7)
    {
        const auto bends = value != 0.0f;

        if (parameters.pitchBends == bends)
            return false;

        parameters.pitchBends = bends;
        return true;
    }

    return false;
}

void NoteLayer::setPlaybackRange (double start, double end)
{
    ViewableLayer::setPlaybackRange (start, end);
    // Recomputed after either range changes, since it shifts source-relative note times into
    // playback time.
    timeOffset = (float) (playbackStart - sourceStart);
}

void NoteLayer::setSourceRange (double start, double end)
{
    ViewableLayer::setSourceRange (start, end);
    timeOffset = (float) (playbackStart - sourceStart);
}

void NoteLayer::playbackRangeChanged (double, double start, double end)
{
    setPlaybackRange (start, end);

    if (notes != nullptr)
        seenChangeStamp = notes->getChangeStamp();

    clearSelection();
    repaintEditor();
}

void NoteLayer::sourceRangeChanged (double, double start, double end)
{
    setSourceRange (start, end);
    clearSelection();
    repaintEditor();
}

//==============================================================================
void NoteLayer::setNoteList (std::shared_ptr<NoteEventList> list)
{
    // The old selection and undo history refer to notes of the previous list, so both are cleared
    // before the list is swapped.
    clearSelection();

    if (undoManager != nullptr)
        undoManager->clearUndoHistory();

    notes = std::move (list);

    // A null or empty list keeps the previous stamp and skips rebuilding its end index.
    if (notes != nullptr && ! notes->byStart.empty())
    {
        notes->rebuildEndIndex();
        seenChangeStamp = notes->getChangeStamp();
    }

    repaintEditor();
}

void NoteLayer::setFilled (bool shouldBeFilled)
{
    if (filled == shouldBeFilled)
        return;

    filled = shouldBeFilled;
    repaintEditor();
}

void NoteLayer::setDecoderParameters (const DecoderParameters& parameters)
{
    if (decoder != nullptr)
        decoder->getParameters() = parameters;
}

void NoteLayer::applyProfile (const PitchProfile& profile)
{
    if (decoder == nullptr)
        return;

    auto& parameters = decoder->getParameters();
    parameters.minPitch = profile.minPitch;
    parameters.maxPitch = profile.maxPitch;
    parameters.reserved1 = profile.profileFlag;
    parameters.pitchBends = profile.showPitchbends;
    parameters.onsetThreshold = profile.sensitivity;
    parameters.frameThreshold = profile.frameThreshold;
    parameters.reserved2 = profile.extraFloat;
    parameters.minNoteFrames = profile.extraInt;
}

void NoteLayer::setActivations (const AAudioToPitch::OutputResults& result)
{
    activations = result.activations;

    if (decoder != nullptr)
        decoder->setActivations (activations);
}

//==============================================================================
void NoteLayer::repaintEditor()
{
    if (editor != nullptr)
        editor->repaint();
}

void NoteLayer::clearSelection()
{
    if (selectedNotes.empty())
        return;

    selectedNotes.clear();
    repaintEditor();
}

void NoteLayer::selectNote (NoteEvent* note, bool repaint)
{
    // insert reports false for a note already selected, so a duplicate causes no repaint.
    if (note != nullptr && selectedNotes.insert (note).second && repaint)
        repaintEditor();
}

void NoteLayer::deselectNote (NoteEvent* note, bool repaint)
{
    if (const auto found = selectedNotes.find (note); found != selectedNotes.end())
    {
        selectedNotes.erase (found);

        if (repaint)
            repaintEditor();
    }
}

// Selects without a repaint per note, then repaints once.
void NoteLayer::selectNotes (const std::vector<NoteEvent*>& toSelect)
{
    for (auto* note : toSelect)
        selectNote (note, false);

    repaintEditor();
}

void NoteLayer::deselectNotes (const std::vector<NoteEvent*>& toDeselect)
{
    for (auto* note : toDeselect)
        deselectNote (note, false);

    repaintEditor();
}

bool NoteLayer::isSelected (const NoteEvent* note) const
{
    // By identity, not by order: an undo outside the layer may have moved the note.
    return note != nullptr && std::find (selectedNotes.begin(), selectedNotes.end(), note) != selectedNotes.end();
}

void NoteLayer::selectNeighbour (const NoteEvent* note, bool extend, int step)
{
    if (notes == nullptr || notes->byStart.empty())
        return;

    const auto& byStart = notes->byStart;
    // Linear search by identity through the start-ordered list.
    const auto found = std::find_if (byStart.begin(), byStart.end(), [note] (const auto& e) { return e.get() == note; });
    int index = 0;

    // An unknown or null note selects the first note; a step past either end changes nothing.
    if (found != byStart.end())
    {
        index = (int) (found - byStart.begin()) + step;

        if (index < 0 || index >= (int) byStart.size())
            return;
    }

    if (! extend)
        selectedNotes.clear();

    selectNote (byStart[(size_t) index].get(), false);
    repaintEditor();
}

void NoteLayer::selectNextNote (const NoteEvent* note, bool extend) { selectNeighbour (note, extend, 1); }
void NoteLayer::selectPreviousNote (const NoteEvent* note, bool extend) { selectNeighbour (note, extend, -1); }

//==============================================================================
float NoteLayer::timeAt (int x) const
{
    // Needs an editor; the hit-test callers check for one first.
    return (float) editor->xToTime (x);
}

NoteEvent* NoteLayer::getNoteAt (juce::Point<int> position) const
{
    if (notes == nullptr || editor == nullptr)
        return nullptr;

    const auto pitch = editor->getNoteNumberAt (position);
    const auto t = timeAt (position.x);

    const auto hits = [&] (const NoteEvent& note)
    {
        // Start inclusive and end exclusive, so where one note ends and the next begins the later
        // one is hit.
        return note.pitch == pitch && timeOffset + note.startTime <= t && t < timeOffset + note.endTime;
    };

    // Selected notes are tested first, as they are drawn on top; then all notes from the last
    // start backwards, so a later-starting note wins over an earlier one it overlaps.
    for (auto it = selectedNotes.rbegin(); it != selectedNotes.rend(); ++it)
        if (hits (**it))
            return *it;

    for (auto it = notes->byStart.rbegin(); it != notes->byStart.rend(); ++it)
        if (hits (**it))
            return it->get();

    return nullptr;
}

std::vector<NoteEvent*> NoteLayer::getNotesInRectangle (juce::Rectangle<int> area) const
{
    std::vector<NoteEvent*> caught;

    if (notes == nullptr || editor == nullptr)
        return caught;

    const auto highest = editor->getNoteNumberAt (area.getTopLeft());
    const auto lowest = editor->getNoteNumberAt (area.getBottomRight());
    // The rectangle's times are made source-relative by subtracting timeOffset so they compare
    // directly with note times; a note is caught when its pitch lies between the corner pitches
    // and it overlaps the span at all.
    const auto t1 = timeAt (area.getX()) - timeOffset;
    const auto t2 = timeAt (area.getRight()) - timeOffset;

    for (const auto& note : notes->byStart)
        if (lowest <= note->pitch && note->pitch <= highest && note->startTime <= t2 && note->endTime >= t1)
            caught.push_back (note.get());

    return caught;
}

void NoteLayer::setRubberBand (std::optional<juce::Rectangle<int>> area)
{
    rubberBand = area;
    repaintEditor();
}

//==============================================================================
void NoteLayer::paint (juce::Graphics& g, bool greyed)
{
    if (editor == nullptr)
        return;

    refreshSelection();
    const auto semitoneHeight = editor->getSemitoneHeight();
    PaintContext context;
    context.clip = g.getClipBounds();
    context.visibleRows = editor->getViewRect();
    // Pitch-bend curves thicken with zoom: 1 pixel below 12-pixel semitones, 3 below 22, 5 beyond.
    context.strokeWidth = semitoneHeight < 12.0 ? 1.0f : semitoneHeight < 22.0 ? 3.0f : 5.0f;
    context.greyed = greyed;
    context.velocityMode = editor->isVelocityEditMode();
    context.pitchBends = decoder != nullptr && decoder->getParameters().pitchBends;
    // Label height is the semitone height less 2, kept within 1 to 12.
    context.labelFont = g.getCurrentFont().withHeight ((float) juce::jlimit (1.0, 12.0, semitoneHeight - 2.0));

    if (notes != nullptr)
    {
        const auto visibleStart = (float) editor->getViewModel().getVisibleTimeRange().getStart();
        const auto visibleEnd = (float) (visibleStart + editor->getViewModel().visibleLength);

        for (const auto& note : notes->byStart)
        {
            // Notes are in start order, so the first one starting after the view ends stops the
            // loop; notes ending before the view are skipped.
            if (timeOffset + note->startTime > visibleEnd)
                break;

            if (timeOffset + note->endTime >= visibleStart)
                drawNote (g, *note, false, context);
        }

        // Selected notes are drawn a second time over the rest, only on an editable layer.
        if (editable)
            for (const auto* note : selectedNotes)
                if (timeOffset + note->endTime >= visibleStart && timeOffset + note->startTime <= visibleEnd)
                    drawNote (g, *note, true, context);
    }

    if (rubberBand.has_value())
    {
        const auto base = getColour();
        // Each outline channel keeps a fraction of its distance from 255, giving a lighter tint: a
        // channel of 0 becomes 72.
        const auto outline = juce::Colour ((juce::uint8) (255 - (255 - base.getRed()) * 0.71428573f),
                                           (juce::uint8) (255 - (255 - base.getGreen()) * 0.71428573f),
                                           (juce::uint8) (255 - (255 - base.getBlue()) * 0.71428573f),
                                           base.getAlpha());
        // Alpha 26 of 255 keeps the notes under the band visible.
        g.setColour (base.withAlpha ((juce::uint8) 26));
        g.fillRect (*rubberBand);
        g.setColour (outline);
        g.drawRect (rubberBand->toFloat(), 1.0f);

        // The word is drawn only when the band is large enough to hold it.
        if (rubberBand->getWidth() > 30 && rubberBand->getHeight() > 14)
            g.drawText ("Select", rubberBand->withTrimmedLeft (4).withTrimmedRight (4).withTrimmedTop (2).withTrimmedBottom (2),
                        juce::Justification::topLeft, true);
    }
}

void NoteLayer::drawNote (juce::Graphics& g, const NoteEvent& note, bool selected, const PaintContext& context)
{
    const auto firstRow = NoteRows::firstRowOf (note.pitch);
    const auto lastRow = firstRow + NoteRows::rowsPerSemitone;

    // Notes whose rows lie wholly outside the visible rows are skipped before any pixel math.
    if (lastRow < context.visibleRows.getY() || firstRow > context.visibleRows.getBottom())
        return;

    // Whole pixels: the renderer fills those without building an edge table per note, and
    // a note shorter than a pixel still shows as one.
    const auto left = juce::roundToInt (editor->timeToX (timeOffset + note.startTime));
    const auto right = juce::roundToInt (editor->timeToX (timeOffset + note.endTime));
    const auto top = juce::roundToInt (editor->rowToY (firstRow));
    const auto bottom = juce::roundToInt (editor->rowToY (lastRow));
    // A note of positive length is at least one pixel wide even when both ends round to the same
    // x.
    const juce::Rectangle<int> area { left, top, std::max (note.endTime > note.startTime ? 1 : 0, right - left),
                                      std::max (0, bottom - top) };

    if (! area.intersects (context.clip))
        return;

    const auto width = area.getWidth();
    const auto height = area.getHeight();
    const auto inner = area.reduced (1);
    const auto base = getColour();

    // Filled notes get a one-pixel black rim; unfilled ones are a 2-pixel outline in the contrast
    // colour, or in the selected colour.
    if (filled)
    {
        // The outline is what the inner fill leaves of a black rectangle.
        g.setColour (juce::Colours::black);
        g.fillRect (area);
        g.setColour (selected ? selectedColour : context.greyed ? greyedNoteColour : base);
        g.fillRect (inner);
    }
    else
    {
        g.setColour (selected ? selectedColour : contrastColour);
        g.drawRect (area, 2);
    }

    // The bar spans the width less an indent on each side, times loadVelocity(): width 100,
    // unselected, with a result of 0.5 gives (100 - 6) × 0.5 = 47 pixels.
    if (context.velocityMode && height > 10 && width > 6)
    {
        const auto indent = selected ? 5.0f : 3.0f;
        const auto length = std::max (0.0f, ((float) width - 2.0f * indent) * note.loadVelocity());
        g.setColour (selected ? base : selectedColour);
        g.fillRect (juce::Rectangle<float> ((float) left + indent, inner.toFloat().getCentreY() - 1.0f, length, 2.0f));
    }

    if (context.pitchBends)
        drawPitchBends (g, note, area.toFloat(), context.strokeWidth);

    if (! context.velocityMode && height > 8 && width > 6)
    {
        // Flat or sharp spelling follows the key signature at the note's start in playback time.
        const auto flats = snapper != nullptr && snapper->getKeySignatureAt (timeOffset + note.startTime).usesFlats != 0;
        // Labels use the base colour's contrast on filled notes and the selected colour on
        // outlines; drawCentred skips names wider than the note.
        g.setColour (filled ? base.contrasting (1.0f) : selectedColour);
        labelCache.drawCentred (g, note.pitch, flats, context.labelFont,
                                juce::Rectangle<int> (left, top + 1, width, inner.getHeight()).toFloat());
    }
}

void NoteLayer::drawPitchBends (juce::Graphics& g, const NoteEvent& note, juce::Rectangle<float> area, float strokeWidth)
{
    if (g.getClipBounds().isEmpty())
        return;

    // Frame numbers spread evenly over the note from its start frame to its end frame.
    const auto frames = std::max (1, note.endFrame - note.startFrame);
    const auto frameToX = [&] (int frame) { return area.getX() + area.getWidth() * (float) (frame - note.startFrame) / (float) frames; };
    // Each bend step moves the curve three rows away from the pitch's centre row.
    const auto bendToY = [&] (int bend) { return (float) editor->rowToY (centreRowOf (note.pitch) - rowsPerBendStep * bend); };

    juce::Path curve;
    // The curve is a staircase: it holds each bend level until the frame where the value changes,
    // then steps vertically.
    auto lastBend = note.pitchBends.empty() ? 0 : (int) note.pitchBends.front();
    curve.startNewSubPath (frameToX (note.startFrame), bendToY (lastBend));
    auto lastFrame = note.startFrame;

    for (size_t k = 1; k < note.pitchBends.size(); ++k)
    {
        const auto bend = (int) note.pitchBends[k];

        if (bend == lastBend)
            continue;

        // Entry k of pitchBends belongs to frame startFrame + k.
        lastFrame = note.startFrame + (int) k;
        curve.lineTo (frameToX (lastFrame), bendToY (lastBend));
        curve.lineTo (frameToX (lastFrame), bendToY (bend));
        lastBend = bend;
    }

    // The curve ends at the note's end frame at level 0.
    if (lastFrame != note.endFrame || note.pitchBends.empty())
        curve.lineTo (frameToX (note.endFrame), bendToY (0));

    // On filled notes brighter than 0.4 the curve is dark grey; otherwise it is white.
    const auto dark = filled && getColour().getBrightness() > 0.4f;
    g.setColour (dark ? darkBendColour : juce::Colours::white);
    g.strokePath (curve, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved));
}
