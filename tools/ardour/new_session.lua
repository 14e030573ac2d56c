-- Makes a session SESSION_DIR with TRACKS MIDI tracks ("Drums", "Drums 1",
-- ...) each with Marovia as its instrument, lets the kits load for a few
-- seconds and saves it.
local env = function (k, d) local v = os.getenv (k); if v == nil or v == "" then return d end return v end
AudioEngine:set_backend ("JACK", "", "")
local dir = env ("SESSION_DIR")
local name = dir:match ("([^/]+)$")
assert (create_session (dir, name, 48000), "cannot create " .. dir)
local pi = ARDOUR.LuaAPI.new_plugin_info ("Marovia", ARDOUR.PluginType.LXVST)
assert (not pi:isnil (), "Ardour does not list Marovia")
local tl = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
	true, pi, nil, nil, tonumber (env ("TRACKS", "1")), "Drums", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
for t in tl:iter () do print ("TRACK", t:name (), t:nth_plugin (0):display_name ()) end
ARDOUR.LuaAPI.usleep (3000000)
Session:save_state ("", false, false, false, false, false)
close_session ()
