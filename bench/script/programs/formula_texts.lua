-- 100,000 different formula texts, each compiled and run once.
local t = os.clock(); local r
for i = 1, 100000 do r = load("return 1 + 2 * 3 - " .. (i + 9) .. " / 2")() end
print(os.clock() - t, string.format("%.10g", r))
