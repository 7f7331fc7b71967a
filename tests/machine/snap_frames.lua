-- Snapshots a game at frames it counts itself: KIT_COUNTER is the address of
-- its 32-bit count of frames shown (from the program's symbols), KIT_PLAN a
-- file of the counts to snapshot at, one a line, rising. Prints
-- "SNAP n count" for each (MAME numbers its files from 0000.png) and "END"
-- when the plan is done, then ends the run at once (MAME 0.251 may crash on
-- its own way out after a script).
local counter = tonumber(os.getenv("KIT_COUNTER"))
local plan = {}
for line in io.lines(os.getenv("KIT_PLAN")) do
  local count = line:match("^(%d+)$")
  if count then plan[#plan + 1] = tonumber(count) end
end

local space = manager.machine.devices[":maincpu"].spaces["program"]
local next = 1
emu.register_frame_done(function()
  if plan[next] == nil then return end
  if space:read_u32(counter) == plan[next] then
    manager.machine.video:snapshot()
    print(string.format("SNAP %d %d", next - 1, plan[next]))
    next = next + 1
    if plan[next] == nil then
      print("END")
      io.stdout:flush()
      os.exit(0)
    end
  end
end)
