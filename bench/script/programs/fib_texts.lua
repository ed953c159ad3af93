-- 20,000 different texts that each call a routine of the program.
function Fib(n) if n < 2 then return n else return Fib(n - 1) + Fib(n - 2) end end
local t = os.clock(); local r
for i = 1, 20000 do r = load("return Fib(2) + " .. i)() end
print(os.clock() - t, string.format("%.10g", r))
