#pragma once

/** What the note editor's components need to snap times to the song's grid.

    All methods are called on the message thread; none is real-time safe.
*/
class SnappingInterface
{
public:
    virtual ~SnappingInterface() = default;

    /** The editor's stored snap mode number. */
    virtual int getSnapMode() const = 0;

    /** The mode to snap with when a caller asks for the given one. */
    virtual int resolveSnapMode (int requestedMode) const = 0;

    /** Snaps a time in seconds to the grid; returns the time unchanged when there is no grid. */
    virtual float snap (double seconds, int mode) const = 0;

    virtual void setSnapMode (int mode) = 0;

    /** The number of grid steps in a bar of the given number of beats (1 without a grid). */
    virtual int getGridDivisionsPerBar (int beatsPerBar, int mode) const = 0;

    /** The length in seconds of one grid cell at a time. */
    virtual float getGridLengthAt (double seconds, int mode) const = 0;

    virtual double adjustTime (double seconds) const = 0;

    virtual bool isSnapEnabled() const = 0;
    virtual void setSnapEnabled (bool shouldBeEnabled) = 0;

    virtual float getDefaultTempo() const = 0;
};
