/*
 * Checks the main toolbar built by ZernoToolbarComponent and ZernoToolbarFactory. It covers which
 * item ids appear for each combination of ARA and loop flags, and how choosing a track enables or
 * disables items. It also checks that undo, redo and re-analysis follow their commands, that
 * toggles and combo boxes report user actions but not states the view sets quietly, and how the
 * loop and capture buttons are drawn. A separate test decodes every embedded SVG resource.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "ui/commands/CommandIDs.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/toolbar/CaptureAudioToolbarButton.h"
#include "ui/toolbar/TrackSelectorToolbarItem.h"
#include "ui/toolbar/ZernoToolbarComponent.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
using Ids = ZernoToolbarFactory::ItemIds;
using noteeditortest::paintToImage;
using noteeditortest::writeSnapshot;

struct ToolbarFixture : public ::testing::Test
{
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    juce::ApplicationCommandManager commands;

    // Probes every id from logoItem to websiteItem inclusive and keeps those the toolbar actually
    // built, giving the visible set in id order.
    static std::vector<int> itemIds (const ZernoToolbarComponent& toolbar)
    {
        std::vector<int> ids;
        for (int id = Ids::logoItem; id <= Ids::websiteItem; ++id)
            if (toolbar.getItemComponent (id) != nullptr)
                ids.push_back (id);
        return ids;
    }

    static juce::Button& button (const ZernoToolbarComponent& toolbar, int id)
    {
        auto* item = dynamic_cast<juce::Button*> (toolbar.getItemComponent (id));
        EXPECT_NE (item, nullptr) << id;
        return *item;
    }
};

TEST_F (ToolbarFixture, ItemSetsFollowTheMode)
{
    struct Case
    {
        bool ara, loop;
        std::vector<int> ids;
    };

    // The first two cases differ only by id 8, the item that depends on the loop flag. The capture
    // set adds id 2, drops 3, 4 and 8, and ignores the loop flag.
    const Case cases[] = {
        { true, true, { 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 } },
        { true, false, { 1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13 } },
        // The capture set never has the loop toggle, even when asked for.
        { false, true, { 1, 2, 5, 6, 7, 9, 10, 11, 12, 13 } },
    };

    for (const auto& c : cases)
    {
        ZernoToolbarComponent toolbar (commands, c.ara, c.loop);
        EXPECT_EQ (itemIds (toolbar), c.ids) << "ara " << c.ara << " loop " << c.loop;
    }

    juce::Array<int> defaultSet;
    // In a juce::ToolbarItemFactory item set, -2 is a spacer and -3 a flexible spacer, so the
    // default layout is the ARA-with-loop ids with gaps between groups.
    ZernoToolbarFactory (commands, juce::Colours::white, true, true).getDefaultItemSet (defaultSet);
    EXPECT_EQ (std::vector<int> (defaultSet.begin(), defaultSet.end()),
               (std::vector<int> { 1, 3, 4, -2, 5, 6, -2, 7, -2, 8, -3, 9, 10, 11, 12, 13 }));
}

TEST_F (ToolbarFixture, ChoosingNoTrackDisablesTheTrackItemsAndReportsIt)
{
    ZernoToolbarComponent toolbar (commands, true, true);
    std::vector<juce::String> reported;
    toolbar.onTrackSelected = [&] (const juce::String& name) { reported.push_back (name); };

    auto* tracks = toolbar.getTrackSelector();
    ASSERT_NE (tracks, nullptr);
    // The empty name still takes the second id but gets no row. The rows are Piano (1), Bass (3)
    // and the trailing "<None>" (4), which is why index 2 holds id 4.
    tracks->setTracks ({ "Piano", "", "Bass" }, "Bass");
    EXPECT_EQ (tracks->getComboBox().getText(), "Bass");
    EXPECT_EQ (tracks->getComboBox().getNumItems(), 3); // the empty name keeps its id but shows nothing
    EXPECT_EQ (tracks->getComboBox().getItemId (2), 4);

    // sendNotificationSync makes the combo box call back at once, so no message pumping is needed
    // before checking the report.
    tracks->getComboBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (reported, std::vector<juce::String> { "<None>" });

    // With no track, reanalyse, loop, undo and redo are disabled, while the logo, track, follow,
    // algorithm, snap and help items stay enabled.
    for (auto id : { Ids::reanalyseItem, Ids::loopItem, Ids::undoItem, Ids::redoItem })
        EXPECT_FALSE (toolbar.getItemComponent (id)->isEnabled()) << id;
    for (auto id : { Ids::logoItem, Ids::trackItem, Ids::followDawItem, Ids::algorithmItem, Ids::snapItem, Ids::helpItem })
        EXPECT_TRUE (toolbar.getItemComponent (id)->isEnabled()) << id;

    // Choosing a real track re-enables loop and reports the track's name.
    tracks->getComboBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (toolbar.getItemComponent (Ids::loopItem)->isEnabled());
    EXPECT_EQ (reported.back(), "Piano");

    // selectTrack with an empty or unknown name shows "<None>" without a report, so the count
    // stays at the two user selections.
    tracks->selectTrack ({});
    EXPECT_EQ (tracks->getComboBox().getText(), "<None>");
    tracks->selectTrack ("Nowhere");
    EXPECT_EQ (tracks->getComboBox().getText(), "<None>");
    EXPECT_EQ (reported.size(), 2u);
}

/** The view's command target as far as the toolbar asks it: undo and redo active as
    set, re-analysis always. */
struct EditCommandTarget : public juce::ApplicationCommandTarget
{
    // Set per case before each toolbar is built; getCommandInfo reads them whenever the command
    // manager asks.
    bool canUndo = false, canRedo = false;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& ids) override
    {
        ids.add (juce::StandardApplicationCommandIDs::undo, juce::StandardApplicationCommandIDs::redo,
                 CommandIDs::analyzeCommand);
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        // The name is just the id as text; only the active flag matters to the toolbar.
        info.setInfo (juce::String (id), {}, {}, 0);
        info.setActive (id == juce::StandardApplicationCommandIDs::undo   ? canUndo
                        : id == juce::StandardApplicationCommandIDs::redo ? canRedo
                                                                          : true);
    }

    // Claims to perform every command without doing anything, since these tests never invoke one.
    bool perform (const InvocationInfo&) override { return true; }
};

TEST_F (ToolbarFixture, CommandItemsFollowTheirCommandsAsSoonAsATrackIsThere)
{
    struct Case
    {
        bool canUndo, canRedo;
    };

    EditCommandTarget target;
    // Registration plus first-target lets the command manager ask this target whether undo and
    // redo are active.
    commands.registerAllCommandsForTarget (&target);
    commands.setFirstCommandTarget (&target);

    // Without a track they are off, however active their commands are.
    const auto expectAllOff = [] (const ZernoToolbarComponent& toolbar)
    {
        for (auto id : { Ids::undoItem, Ids::redoItem, Ids::reanalyseItem })
            EXPECT_FALSE (toolbar.getItemComponent (id)->isEnabled()) << id;
    };

    for (const auto& c : { Case { false, false }, Case { true, false }, Case { false, true }, Case { true, true } })
    {
        SCOPED_TRACE (testing::Message() << "undo " << c.canUndo << " redo " << c.canRedo);
        target.canUndo = c.canUndo;
        target.canRedo = c.canRedo;

        ZernoToolbarComponent toolbar (commands, false, false);
        // Passing false and then true models a project restored with no track that later gains
        // one.
        toolbar.updateItemsForTrack (false);
        expectAllOff (toolbar);
        toolbar.updateItemsForTrack (true);

        // No messages pumped: the framework's own update of these buttons waits for the
        // next change of command status, which a restored project never makes.
        EXPECT_EQ (toolbar.getItemComponent (Ids::undoItem)->isEnabled(), c.canUndo);
        EXPECT_EQ (toolbar.getItemComponent (Ids::redoItem)->isEnabled(), c.canRedo);
        EXPECT_TRUE (toolbar.getItemComponent (Ids::reanalyseItem)->isEnabled());

        // The track goes again.
        toolbar.updateItemsForTrack (false);
        expectAllOff (toolbar);
    }

    // The fixture's command manager outlives this local target, so it is detached here to avoid
    // keeping a pointer to a destroyed object.
    commands.setFirstCommandTarget (nullptr);
}

TEST_F (ToolbarFixture, TogglesReportClicksButNotStatesSetByTheView)
{
    ZernoToolbarComponent toolbar (commands, true, true);
    std::vector<bool> follow, loop;
    toolbar.onFollowDawToggled = [&] (bool on) { follow.push_back (on); };
    toolbar.onLoopToggled = [&] (bool on) { loop.push_back (on); };

    // juce::Button::triggerClick posts the click asynchronously, so the dispatch loop must run
    // before the callbacks are seen.
    button (toolbar, Ids::followDawItem).triggerClick();
    button (toolbar, Ids::loopItem).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (follow, std::vector<bool> { true });
    EXPECT_EQ (loop, std::vector<bool> { true });

    // Setting the state with dontSendNotification models the view syncing the button, which must
    // not be echoed back as a user toggle.
    button (toolbar, Ids::followDawItem).setToggleState (false, juce::dontSendNotification);
    button (toolbar, Ids::loopItem).setToggleState (false, juce::dontSendNotification);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (follow.size(), 1u);
    EXPECT_EQ (loop.size(), 1u);

    ZernoToolbarComponent capture (commands, false, false);
    std::vector<bool> capturing;
    capture.onCaptureToggled = [&] (bool on) { capturing.push_back (on); };
    // Two clicks toggle capture on and then off, reported in that order.
    button (capture, Ids::captureItem).triggerClick();
    button (capture, Ids::captureItem).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (capturing, (std::vector<bool> { true, false }));
}

TEST_F (ToolbarFixture, AlgorithmChoiceIsReportedAndSetQuietly)
{
    ZernoToolbarComponent toolbar (commands, false, false);
    std::vector<juce::String> chosen;
    toolbar.onAlgorithmSelected = [&] (const juce::String& name) { chosen.push_back (name); };

    // setAlgorithm changes the selection without calling onAlgorithmSelected. An unknown name
    // leaves the earlier choice in place.
    toolbar.setAlgorithm ("grand piano");
    toolbar.setAlgorithm ("no such model");
    auto* combo = dynamic_cast<LabeledComboToolbarItem*> (toolbar.getItemComponent (Ids::algorithmItem));
    ASSERT_NE (combo, nullptr);
    EXPECT_EQ (combo->getComboBox().getText(), "grand piano");
    EXPECT_TRUE (chosen.empty());

    // Item id 2 is the "guitar dist" model, and a synchronous selection reports it by name.
    combo->getComboBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (chosen, std::vector<juce::String> { "guitar dist" });
}

/** The loop icon is drawn in the darkened tint while off and the full tint while on;
    the capture button keeps its red dot but greys its text when disabled. */
TEST_F (ToolbarFixture, ToggleAndCaptureDrawing)
{
    const auto tint = lookAndFeel->findColour (ZernoLookAndFeel::highlightColourId);

    ZernoToolbarComponent ara (commands, true, true);
    ara.setSize (1024, 50);
    auto& loopButton = button (ara, Ids::loopItem);

    // Keeps the brightest fully opaque pixel. best starts transparent with brightness 0, so any
    // opaque pixel can replace it.
    const auto brightestInside = [] (juce::Component& c)
    {
        const auto image = paintToImage (c);
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() == 255 && p.getBrightness() > best.getBrightness())
                    best = p;
        return best;
    };

    // While off, the loop icon's brightest pixel is the highlight tint darkened by 0.4.
    EXPECT_EQ (brightestInside (loopButton).getARGB(), tint.darker (0.4f).getARGB());
    loopButton.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (brightestInside (loopButton).getARGB(), tint.getARGB());
    writeSnapshot (paintToImage (ara), "toolbar-ara");

    ZernoToolbarComponent nonAra (commands, false, false);
    nonAra.setSize (1024, 50);
    writeSnapshot (paintToImage (nonAra), "toolbar-capture");

    CaptureAudioToolbarButton capture;
    capture.setSize (120, 40);
    capture.setToggleState (true, juce::dontSendNotification);
    capture.setEnabled (false);
    const auto image = paintToImage (capture);
    const auto area = capture.getContentArea();
    // Thirteen pixels into the content area at half its height lies the capture dot, which keeps
    // its colour even while disabled.
    EXPECT_EQ (image.getPixelAt (area.getX() + 13, area.getY() + area.getHeight() / 2).getARGB(), CaptureAudioToolbarButton::capturingDotColour);

    // Scanning starts 26 pixels into the content area to skip the dot, so only the label text is
    // tested for grey versus gold.
    bool greyText = false, goldText = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = area.getX() + 26; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            greyText |= p.getARGB() == 0xff777777;
            goldText |= p.getARGB() == tint.getARGB();
        }
    EXPECT_TRUE (greyText);
    EXPECT_FALSE (goldText);
}
} // namespace

namespace
{
// Every resource whose name ends in "_svg" must decode into a Drawable, and at least eight such
// icons must exist.
TEST (EmbeddedIcons, EveryIconDecodes)
{
    int icons = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);
        if (! name.endsWith ("_svg"))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        EXPECT_NE (juce::Drawable::createFromImageData (data, (size_t) size), nullptr) << name;
        ++icons;
    }
    EXPECT_GE (icons, 8);
}
} // namespace
