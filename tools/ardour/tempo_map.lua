-- Gives a session (Ardour closed) a tempo map and saves it, for a GUI session
-- that is measured live: TEMPO1 from bar 1 and TEMPO2 from bar CHANGE_BAR
-- (4/4); prints where each bar starts (BAR n frame), as the tempo map has it.
--   SESSION_DIR=... TEMPO1=120 TEMPO2=90 CHANGE_BAR=9 ardour7-lua tempo_map.lua
local env = function (k, d) local v = os.getenv (k); if v == nil or v == "" then return d end return v end
AudioEngine:set_backend ("JACK", "", "")
local dir = env ("SESSION_DIR")
assert (load_session (dir, dir:match ("([^/]+)$")), "cannot load " .. dir)
local t1, t2 = tonumber (env ("TEMPO1", "120")), tonumber (env ("TEMPO2", "120"))
local function bar_pos (bar) return Temporal.timepos_t.from_ticks (Temporal.ticks_per_beat * 4 * (bar - 1)) end
local tm = Temporal.TempoMap.fetch_writable ()
tm:set_tempo (Temporal.Tempo (t1, t1, 4), Temporal.timepos_t (0))
if t2 ~= t1 then tm:set_tempo (Temporal.Tempo (t2, t2, 4), bar_pos (tonumber (env ("CHANGE_BAR", "5")))) end
Temporal.TempoMap.update (tm)
tm = nil
for bar = 1, 32 do print (string.format ("BAR %d %d", bar, bar_pos (bar):samples ())) end
Session:save_state ("", false, false, false, false, false)
close_session ()
