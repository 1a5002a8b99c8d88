-- Drives Debian's Ardour 7 headless (ardour7-lua) through a session with the installed
-- Zerno VST3 on an audio track; run by tools/ardour-session.sh, which checks the result.
--   ardour7-lua zerno-session.lua <session folder> <session name> create|reload|pre-roll
-- The engine is Ardour's dummy backend playing a sine wave into the track's input. The
-- pre-roll mode adds latency for Ardour to compensate (the "Zerno Latency" processors the
-- shell script installs): 1776 samples on a second track and 272 after Zerno, so Ardour
-- plays Zerno's track from a pre-roll, and only rolls.

local folder, name, mode = arg[1], arg[2], arg[3]

-- The tool's print is buffered and lost when the session closes: report on stderr.
local function report (text)
    io.stderr:write (text .. "\n")
    io.stderr:flush ()
end

local function fail (message)
    report ("FAIL " .. message)
    close_session ()
    os.exit (1)
end

local function levels (route)
    local meter = route:peak_meter ()
    return meter:meter_level (0, ARDOUR.MeterType.MeterPeak), meter:meter_level (1, ARDOUR.MeterType.MeterPeak)
end

local function zernoOf (route)
    for i = 0, 16 do
        local proc = route:nth_plugin (i)
        if proc:isnil () then break end
        if string.find (proc:display_name (), "Zerno") then return proc end
    end
    return nil
end

-- Lets the transport run (or stand) for a while and reports the track's output level.
local function run (session, route, rolling, seconds)
    if rolling then
        session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
    else
        session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
    end
    sleep (seconds)
    local left, right = levels (route)
    report (string.format ("LEVEL %s %.1f %.1f rolling=%s position=%d", rolling and "rolling" or "stopped",
                          left, right, tostring (session:transport_rolling ()), session:transport_sample ()))
end

ARDOUR.config ():set_hide_dummy_backend (false)
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if not backend then fail ("no dummy backend") end
backend:set_device_name ("Sine Wave")
AudioEngine:start (false)

local function addLatency (session, route, samples, index)
    local processor = ARDOUR.LuaAPI.new_luaproc (session, "Zerno Latency " .. samples)
    if processor:isnil () then fail ("no Zerno Latency " .. samples .. " processor") end
    route:add_processor_by_index (processor, index, nil, true)
end

local session, route
if mode == "create" or mode == "pre-roll" then
    session = create_session (folder, name, 48000)
    if not session then fail ("session not created") end

    local tracks = session:new_audio_track (2, 2, nil, 1, "Capture", -1, ARDOUR.TrackMode.Normal, true)
    route = tracks:front ()
    route:to_track ():monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

    local plugin = ARDOUR.LuaAPI.new_plugin (session, "Zerno", ARDOUR.PluginType.VST3, "")
    if plugin:isnil () then fail ("the Zerno VST3 is not found") end
    route:add_processor_by_index (plugin, 0, nil, true)

    if mode == "pre-roll" then
        addLatency (session, route, 272, 1)
        local other = session:new_audio_track (2, 2, nil, 1, "Latent", -1, ARDOUR.TrackMode.Normal, true):front ()
        addLatency (session, other, 1776, 0)
    end
else
    session = load_session (folder, name)
    if not session then fail ("session not loaded") end
    route = session:route_by_name ("Capture")
    if route:isnil () then fail ("track not restored") end
end

local zerno = zernoOf (route)
if not zerno then fail ("no Zerno on the track") end
report ("PLUGIN " .. zerno:display_name () .. " active=" .. tostring (zerno:active ()))

run (session, route, false, 2)
run (session, route, true, 3)
run (session, route, false, 1)

if mode == "pre-roll" then
    report ("PRE-ROLL " .. session:worst_latency_preroll () .. " samples")
    close_session ()
    return
end

session:save_state ("", false, false, false)
report ("SAVED")
close_session ()
