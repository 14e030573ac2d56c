-- Rolls a session live on JACK with a loop range: tempo TEMPO1 from bar 1 and
-- TEMPO2 from bar CHANGE_BAR, loop from bar LOOP_FROM to bar LOOP_TO, the
-- metronome click on, located at bar LOCATE; rolls for ROLL seconds while a
-- JACK recorder takes the master bus and the click, then stops.
local env = function (k, d) local v = os.getenv (k); if v == nil or v == "" then return d end return v end
AudioEngine:set_backend ("JACK", "", "")
local dir = env ("SESSION_DIR")
assert (load_session (dir, dir:match ("([^/]+)$")), "cannot load " .. dir)
ARDOUR.LuaAPI.usleep (1000000 * tonumber (env ("SETTLE", "3")))
local t1, t2 = tonumber (env ("TEMPO1", "120")), tonumber (env ("TEMPO2", "90"))
local function bar_pos (bar) return Temporal.timepos_t.from_ticks (Temporal.ticks_per_beat * 4 * (bar - 1)) end
local tm = Temporal.TempoMap.fetch_writable ()
tm:set_tempo (Temporal.Tempo (t1, t1, 4), Temporal.timepos_t (0))
if t2 ~= t1 then tm:set_tempo (Temporal.Tempo (t2, t2, 4), bar_pos (tonumber (env ("CHANGE_BAR", "5")))) end
Temporal.TempoMap.update (tm)
tm = nil
for bar = 1, 24 do print (string.format ("BAR %d %d", bar, bar_pos (bar):samples ())) end

local lf, lt = tonumber (env ("LOOP_FROM", "5")), tonumber (env ("LOOP_TO", "7"))
-- the loop range: Lua makes no location, so the session file brings one
-- (loop_range.py) and it is moved here onto the bars
local loop = Session:locations ():auto_loop_location ()
for l in Session:locations ():list ():iter () do print ("LOCATION", l:name (), l:start ():samples (), l:is_auto_loop ()) end
assert (loop ~= nil, "the session has no loop range (loop_range.py)")
loop:set (Temporal.timepos_t (bar_pos (lf):samples ()), Temporal.timepos_t (bar_pos (lt):samples ()))
print ("LOOP", loop:start ():samples (), loop:_end ():samples ())
ARDOUR.config ():set_clicking (env ("CLICK", "1") == "1")
pcall (function () for p in Session:click_io ():ports ():iter () do print ("CLICKPORT", p:name ()) end end)

Session:request_locate (bar_pos (tonumber (env ("LOCATE", "5"))):samples (), false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
-- the recorder starts when this file appears
io.open (env ("READY", "/tmp/marovia-ardour-ready"), "w"):close ()
ARDOUR.LuaAPI.usleep (1500000)
Session:request_play_loop (true, true)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
local roll = tonumber (env ("ROLL", "20"))
for i = 1, roll * 2 do
	ARDOUR.LuaAPI.usleep (500000)
	if i % 4 == 0 then print ("POS", Session:transport_sample (), Session:transport_rolling ()) end
end
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
print ("XRUNS", Session:get_xrun_count ())
close_session ()
