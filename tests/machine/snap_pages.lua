-- Steps MAME through the viewer's pages and snapshots each moment of a plan.
-- The plan (the file named by KIT_PLAN) has a line per snapshot, in the
-- order taken: "page frame variant x y" (page from 0; video frames after the
-- page was shown; how many times B was pressed since the viewer started;
-- the tile map's first cell shown). It reads the viewer's state where
-- machine/viewer.c keeps it, presses A for the next page, B for the next
-- palette variant, right and down to scroll, and C then A to show a page
-- again from its start, prints
-- "SNAP n page frame variant x y" for each snapshot (MAME numbers its files
-- from 0000.png) and "END" when the plan is done, then ends the run at
-- once (MAME 0.251 may crash on its own way out after a script).
local plan = {}
for line in io.lines(os.getenv("KIT_PLAN")) do
  local page, frame, variant, x, y = line:match("^(%d+) (%d+) (%d+) (%d+) (%d+)$")
  if page then
    plan[#plan + 1] = {page = tonumber(page), frame = tonumber(frame), variant = tonumber(variant),
                       x = tonumber(x), y = tonumber(y)}
  end
end

local space = manager.machine.devices[":maincpu"].spaces["program"]
local joy = manager.machine.ioport.ports[":edge:joy:JOY1"]
local button = {A = joy.fields["P1 A"], B = joy.fields["P1 B"], C = joy.fields["P1 C"],
                right = joy.fields["P1 Right"], down = joy.fields["P1 Down"]}
local next = 1
local held = nil      -- the button pressed in the last frame, released now
local presses = 0     -- B presses so far
local taken = 0
local frames = 0

emu.register_frame_done(function()
  frames = frames + 1
  if held then
    button[held]:clear_value()
    held = nil
    return
  end
  local want = plan[next]
  if want == nil then return end
  if space:read_u16(0x10010C) ~= 1 then return end
  local page = space:read_u16(0x100100)
  local frame = space:read_u32(0x100104)
  local x = space:read_u16(0x100108)
  local y = space:read_u16(0x10010A)
  local press = nil
  if presses < want.variant then
    press = "B"
    presses = presses + 1
  elseif page ~= want.page then
    press = "A"
  elseif frame > want.frame or x > want.x or y > want.y then
    press = "C"
  elseif x < want.x then
    press = "right"
  elseif y < want.y then
    press = "down"
  end
  if press then
    button[press]:set_value(1)
    held = press
  elseif frame == want.frame then
    manager.machine.video:snapshot()
    print(string.format("SNAP %d %d %d %d %d %d", taken, want.page, want.frame, want.variant, want.x, want.y))
    taken = taken + 1
    next = next + 1
    if plan[next] == nil then
      print("END " .. frames)
      io.stdout:flush()
      os.exit(0)
    end
  end
end)
