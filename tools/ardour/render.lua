-- Loads a session, gives it a tempo map (TEMPO1 from bar 1, TEMPO2 from bar
-- CHANGE_BAR), optionally automates a Marovia parameter, prints the sample
-- position of every bar as Ardour's tempo map has it, and exports the master
-- bus from bar FROM_BAR to bar TO_BAR (Ardour locates there and plays the
-- range, as a user's export or bounce does).
-- Settings come from the environment: SESSION_DIR, SESSION, OUT_NAME, TEMPO1,
-- TEMPO2, CHANGE_BAR, FROM_BAR, TO_BAR, AUTOMATE ("param:bar=value,bar=value").
local env = function (k, d) local v = os.getenv (k); if v == nil or v == "" then return d end return v end
AudioEngine:set_backend ("JACK", "", "")
local dir, name = env ("SESSION_DIR"), env ("SESSION")
assert (load_session (dir, name), "cannot load " .. dir)
-- as a user does: the kit loads before the transport starts
ARDOUR.LuaAPI.usleep (1000000 * tonumber (env ("SETTLE", "3")))
local t1, t2 = tonumber (env ("TEMPO1", "120")), tonumber (env ("TEMPO2", "120"))
local change = tonumber (env ("CHANGE_BAR", "5"))
local from, to = tonumber (env ("FROM_BAR", "1")), tonumber (env ("TO_BAR", "9"))

local function bar_pos (bar) return Temporal.timepos_t.from_ticks (math.floor (Temporal.ticks_per_beat * 4 * (bar - 1) + 0.5)) end

local tm = Temporal.TempoMap.fetch_writable ()
tm:set_tempo (Temporal.Tempo (t1, t1, 4), Temporal.timepos_t (0))
if t2 ~= t1 then tm:set_tempo (Temporal.Tempo (t2, t2, 4), bar_pos (change)) end
Temporal.TempoMap.update (tm)
tm = nil

for bar = 1, 24 do print (string.format ("BAR %d %d", bar, bar_pos (bar):samples ())) end

local route = Session:route_by_name ("Drums")
assert (not route:isnil (), "no Drums track")
local proc = route:nth_plugin (0)
print ("PLUGIN", proc:display_name ())

local automate = env ("AUTOMATE", "")
if automate ~= "" then
	local param, points = automate:match ("^(%d+):(.*)$")
	local al, cl, pd = ARDOUR.LuaAPI.plugin_automation (proc, tonumber (param))
	assert (not al:isnil (), "parameter " .. param .. " cannot be automated")
	print ("AUTOMATION", param, pd.label, pd.lower, pd.upper)
	for bar, value in points:gmatch ("([%d%.]+)=([%d%.]+)") do
		local at = Temporal.timepos_t (bar_pos (tonumber (bar)):samples ())
		cl:add (at, tonumber (value), false, false)
		print ("POINT", bar, at:samples (), value)
	end
	local ac = proc:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, tonumber (param)), false)
	assert (not ac:isnil (), "no automation control")
	ac:set_automation_state (ARDOUR.AutoState.Play)
	print ("AUTOSTATE", ac:automation_state ())
end

local e = Session:simple_export ()
assert (e:set_preset ("5b2f6a1e-8d0c-4c3e-9a57-3f1b2c4d5e6f"), "no WAV preset")
e:set_folder (env ("OUT_DIR", dir .. "/export"))
e:set_name (env ("OUT_NAME", "render"))
e:set_range (bar_pos (from):samples (), bar_pos (to):samples ())
print ("EXPORT", bar_pos (from):samples (), bar_pos (to):samples ())
assert (e:run_export (), "export failed")
print ("EXPORTED")
-- the session is left as it was (no save): each render sets its own tempo map
close_session ()
