-- Ten instances at once, live on JACK.  PHASE=add: a session whose "Drums"
-- track plays its song rolls in a loop; ten MIDI tracks with Marovia are
-- added in one call while it rolls; it rolls on, and the engine, the
-- instances and JACK's xruns are reported; the session is saved.
-- PHASE=play: the session rolls ROLL seconds while the file READY is there
-- (a JACK recorder takes every track's output meanwhile).
local env = function (k, d) local v = os.getenv (k); if v == nil or v == "" then return d end return v end
AudioEngine:set_backend ("JACK", "", "")
local dir = env ("SESSION_DIR")
assert (load_session (dir, dir:match ("([^/]+)$")), "cannot load " .. dir)
ARDOUR.LuaAPI.usleep (1000000 * tonumber (env ("SETTLE", "3")))
local loop = Session:locations ():auto_loop_location ()
if loop ~= nil then Session:request_play_loop (true, true) end
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (2000000)
print ("ROLLING", Session:transport_rolling (), "xruns", Session:get_xrun_count ())

if env ("PHASE", "add") == "add" then
	local pi = ARDOUR.LuaAPI.new_plugin_info (env ("PLUGIN", "Marovia"), env ("PLUGIN", "Marovia") == "Marovia" and ARDOUR.PluginType.LXVST or ARDOUR.PluginType.LV2)
	assert (not pi:isnil (), "no such plug-in")
	local t0 = os.clock ()
	local tl = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
		true, pi, nil, nil, 10, "Ten", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local n = 0
	for t in tl:iter () do n = n + 1 end
	print ("ADDED", n, "tracks; engine running", AudioEngine:running (), "rolling", Session:transport_rolling (), "xruns", Session:get_xrun_count ())
	for s = 1, 10 do
		ARDOUR.LuaAPI.usleep (1000000)
		print ("AFTER", s, "s: engine running", AudioEngine:running (), "rolling", Session:transport_rolling (), "pos", Session:transport_sample (), "xruns", Session:get_xrun_count ())
	end
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
	Session:save_state ("", false, false, false, false, false)
else
	-- a JACK recorder takes every track's output while the file is there
	io.open (env ("READY", "/tmp/marovia-ardour-ready"), "w"):close ()
	ARDOUR.LuaAPI.usleep (1000000 * tonumber (env ("ROLL", "12")))
	os.remove (env ("READY", "/tmp/marovia-ardour-ready"))
	print ("XRUNS", Session:get_xrun_count (), "engine running", AudioEngine:running ())
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
end
close_session ()
