-- A new Ardour session with one MIDI track, "Drums", carrying Marovia, as the
-- Add Track dialog would make it. Runs in ardour7-lua on the JACK server
-- JACK_DEFAULT_SERVER names:
--   ardour7-lua gui_session.lua SESSION_DIR SESSION_NAME
local dir, name = arg[1], arg[2]
assert(dir and name, "usage: ardour7-lua gui_session.lua SESSION_DIR SESSION_NAME")
assert(AudioEngine:set_backend("JACK", "", ""), "Ardour has no JACK backend")
assert(AudioEngine:start(false) == 0, "the JACK engine did not start")
local s = create_session(dir, name, 48000)
assert(s, "the session was not created")
local marovia = ARDOUR.LuaAPI.new_plugin_info("Marovia", ARDOUR.PluginType.LXVST)
assert(not marovia:isnil(), "Ardour does not list Marovia (was marovia-install run?)")
local tracks = s:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, marovia, nil, nil, 1, "Drums",
                                ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
assert(tracks:size() == 1, "the track was not added")
-- The session connects a new track's outputs to the master bus on its own
-- thread: the state is saved once that has happened.
local out = tracks:front():output()
for _ = 1, 50 do
  if out:audio(0):connected() then break end
  ARDOUR.LuaAPI.usleep(100000)
end
assert(out:audio(0):connected(), "the track's outputs were not connected to the master bus")
s:save_state("", false, false, false, false, false)
print("session", dir, name)
close_session()
