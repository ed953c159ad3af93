-- One formula compiled once and called 100,000 times: the peer of a cached CalcFormula.
local f = load("return 1 + 2 * 3 - 4 / 2")
local t = os.clock(); local r
for i = 1, 100000 do r = f() end
print(os.clock() - t, string.format("%.10g", r))
